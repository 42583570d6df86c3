text 913 of l4.c
