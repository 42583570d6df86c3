text 672 of 6vx.c
