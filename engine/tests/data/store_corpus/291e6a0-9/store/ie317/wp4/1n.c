text 878 of 1n.c
