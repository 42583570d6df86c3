text 818 of o.c
