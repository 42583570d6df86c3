text 87 of 8hlhq15.c
