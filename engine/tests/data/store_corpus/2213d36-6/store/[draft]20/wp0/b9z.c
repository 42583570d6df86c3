text 652 of b9z.c
