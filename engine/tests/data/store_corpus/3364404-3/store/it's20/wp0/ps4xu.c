text 579 of ps4xu.c
