text 474 of xn9.c
text 35 of xn9.c
