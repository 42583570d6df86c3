text 153 of 3.c
