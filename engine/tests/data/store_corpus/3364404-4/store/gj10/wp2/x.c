text 317 of x.c
