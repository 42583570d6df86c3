text 255 of 4.c
