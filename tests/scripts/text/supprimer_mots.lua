-- supprimer_mots: listed words enclosed as tags.
supprimer_mots("texte.txt", "sans_mots.txt", "mots.txt")
supprimer_mots("texte.txt", "inchange.txt", "vide.txt")
supprimer_mots("absent.txt", "jamais.txt", "mots.txt")
supprimer_mots("texte.txt", "vide_aussi.txt", "absente.txt")
-- A list that fails creates no output.
print(io.open("vide_aussi.txt") == nil)
print(pcall(supprimer_mots, "texte.txt", "x.txt"))
