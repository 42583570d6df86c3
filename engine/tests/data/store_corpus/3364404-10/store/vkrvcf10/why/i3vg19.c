shared text
text 40 of i3vg19.c
