text 795 of zeml.c
