text 609 of z.c
