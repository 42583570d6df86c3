text 576 of evg1j.c
