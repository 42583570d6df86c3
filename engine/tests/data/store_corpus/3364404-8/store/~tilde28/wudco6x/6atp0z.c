text 341 of 6atp0z.c
