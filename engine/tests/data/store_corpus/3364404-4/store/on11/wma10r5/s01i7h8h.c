text 695 of s01i7h8h.c
