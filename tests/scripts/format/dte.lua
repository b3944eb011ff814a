-- The DTE pairs of a small script, to a file and on the console; no pass;
-- a source that does not exist (no destination, the batch fails).
optimiser_dte("texte.txt", "paires.txt", 4)
optimiser_dte("texte.txt", "aucune.txt", 0)
optimiser_dte("absent.txt", "jamais.txt", 2)
print(io.open("jamais.txt", "rb") and "jamais.txt existe" or "jamais.txt n'a pas été créé")
