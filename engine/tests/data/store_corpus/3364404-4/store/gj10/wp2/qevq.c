text 971 of qevq.c
