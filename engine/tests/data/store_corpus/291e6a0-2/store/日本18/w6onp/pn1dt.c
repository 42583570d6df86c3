text 866 of pn1dt.c
