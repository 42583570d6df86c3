text 603 of hmasqxe.c
