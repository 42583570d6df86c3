text 866 of n1dt.c
