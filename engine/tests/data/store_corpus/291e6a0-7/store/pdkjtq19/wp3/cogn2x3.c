text 27 of cogn2x3.c
