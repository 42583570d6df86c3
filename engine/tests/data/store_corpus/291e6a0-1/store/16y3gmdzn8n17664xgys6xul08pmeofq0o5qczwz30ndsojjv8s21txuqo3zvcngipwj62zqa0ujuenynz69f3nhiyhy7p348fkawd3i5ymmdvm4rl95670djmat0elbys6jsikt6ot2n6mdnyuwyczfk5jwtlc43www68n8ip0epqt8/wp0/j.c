text 153 of j.c
