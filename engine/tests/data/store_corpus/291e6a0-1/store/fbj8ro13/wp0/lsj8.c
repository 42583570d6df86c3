text 775 of lsj8.c
