optimiser_dte("absent.txt", "jamais.txt", 2)
print(io.open("jamais.txt", "rb") and "jamais.txt existe" or "jamais.txt n'a pas été créé")
