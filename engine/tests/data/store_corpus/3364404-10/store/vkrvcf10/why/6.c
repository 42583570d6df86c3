text 107 of 6.c
