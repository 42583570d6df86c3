text 712 of 9u.c
