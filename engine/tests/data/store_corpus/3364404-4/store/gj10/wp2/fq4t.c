text 101 of fq4t.c
