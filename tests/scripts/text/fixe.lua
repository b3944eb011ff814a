-- extraire_fixe and inserer_fixe: words of fixed length between a ROM and a text file.
extraire_fixe("jeu.rom", "jeu.tbl", "noms_extraits.txt", 0, 3, 4)
extraire_fixe("jeu.rom", "jeu.tbl", "fin.txt", 8, 2, 3)
extraire_fixe("jeu.rom", "jeu.tbl", "rien.txt", 13, 1, 1)
extraire_fixe("jeu.rom", "jeu.tbl", "negatif.txt", 0, -1, 1)
extraire_fixe("jeu.rom", "jeu.tbl", "negatif2.txt", 0, 1, -1)
extraire_fixe("absente.rom", "jeu.tbl", "jamais.txt", 0, 1, 1)
extraire_fixe("jeu.rom", "absente.tbl", "jamais.txt", 0, 1, 1)
-- Refused runs create no text.
print(io.open("rien.txt") == nil, io.open("negatif.txt") == nil, io.open("jamais.txt") == nil)

inserer_fixe("jeu.rom", "jeu.tbl", "noms.txt", 1, 5, 2)
inserer_fixe("jeu.rom", "jeu.tbl", "noms.txt", 100, 1, 1)
inserer_fixe("jeu.rom", "jeu.tbl", "absent.txt", 0, 1, 1)

print(pcall(extraire_fixe, "jeu.rom", "jeu.tbl", "x.txt", 0, 1))
print(pcall(inserer_fixe, "jeu.rom", {}, "x.txt", 0, 1, 1))
