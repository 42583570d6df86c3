text 168 of fk0.c
