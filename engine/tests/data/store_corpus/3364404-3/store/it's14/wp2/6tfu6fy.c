text 226 of 6tfu6fy.c
