text 942 of t.c
