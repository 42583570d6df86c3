text 340 of 7.c
