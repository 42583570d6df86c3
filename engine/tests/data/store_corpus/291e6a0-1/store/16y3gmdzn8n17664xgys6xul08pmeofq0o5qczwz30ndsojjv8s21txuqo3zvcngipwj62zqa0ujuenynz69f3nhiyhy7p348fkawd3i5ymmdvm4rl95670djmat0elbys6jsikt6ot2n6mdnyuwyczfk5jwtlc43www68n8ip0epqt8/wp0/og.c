text 682 of og.c
