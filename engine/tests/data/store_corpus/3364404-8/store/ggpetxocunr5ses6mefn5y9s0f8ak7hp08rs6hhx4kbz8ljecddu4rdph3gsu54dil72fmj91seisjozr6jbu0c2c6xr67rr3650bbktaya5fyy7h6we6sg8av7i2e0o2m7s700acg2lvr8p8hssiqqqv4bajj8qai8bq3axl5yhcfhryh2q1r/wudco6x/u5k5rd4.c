text 252 of u5k5rd4.c
