text 926 of 9.c
