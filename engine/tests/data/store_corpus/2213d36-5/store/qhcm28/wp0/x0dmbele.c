text 486 of x0dmbele.c
