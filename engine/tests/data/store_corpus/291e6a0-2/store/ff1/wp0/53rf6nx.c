text 820 of 53rf6nx.c
