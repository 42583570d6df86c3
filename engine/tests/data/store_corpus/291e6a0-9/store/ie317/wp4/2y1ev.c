text 174 of 2y1ev.c
