text 482 of tt.c
