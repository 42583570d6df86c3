text 347 of o2tmxg4h.c
