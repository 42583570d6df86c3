text 735 of 3tpin.c
