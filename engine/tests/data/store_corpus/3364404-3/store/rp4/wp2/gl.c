text 397 of gl.c
