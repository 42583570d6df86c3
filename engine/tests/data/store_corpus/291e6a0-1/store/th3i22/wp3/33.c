text 966 of 33.c
