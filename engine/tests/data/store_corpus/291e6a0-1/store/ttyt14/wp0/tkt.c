text 728 of tkt.c
