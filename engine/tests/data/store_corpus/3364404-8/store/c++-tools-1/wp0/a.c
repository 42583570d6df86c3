text 721 of a.c
