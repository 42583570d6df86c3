text 950 of lrlb9d.c
