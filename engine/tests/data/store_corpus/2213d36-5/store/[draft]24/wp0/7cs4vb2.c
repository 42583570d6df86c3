text 24 of 7cs4vb2.c
