text 973 of znv4.c
