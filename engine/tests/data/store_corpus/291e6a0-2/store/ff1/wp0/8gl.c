text 306 of 8gl.c
