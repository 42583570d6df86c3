text 853 of s.c
