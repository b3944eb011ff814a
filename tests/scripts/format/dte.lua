-- The DTE pairs of a small script, to a file and on the console; no pass.
optimiser_dte("texte.txt", "paires.txt", 4)
optimiser_dte("texte.txt", "aucune.txt", 0)
