text 610 of boq.c
