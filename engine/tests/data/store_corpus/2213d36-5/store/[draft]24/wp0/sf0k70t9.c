text 737 of sf0k70t9.c
text 372 of sf0k70t9.c
