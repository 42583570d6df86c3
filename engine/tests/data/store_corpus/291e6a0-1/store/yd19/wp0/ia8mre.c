text 662 of ia8mre.c
