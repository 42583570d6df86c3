text 360 of 1wvnj.c
