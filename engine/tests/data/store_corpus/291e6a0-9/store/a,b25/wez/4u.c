text 498 of 4u.c
