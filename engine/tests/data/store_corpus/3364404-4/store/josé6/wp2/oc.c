text 549 of oc.c
