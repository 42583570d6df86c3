text 442 of n06.c
