text 925 of jhijewb.c
