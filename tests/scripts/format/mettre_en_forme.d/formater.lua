-- mettre_en_forme: blocks rewrapped to 60 wide, 2 lines a box.
mettre_en_forme("texte.txt", "forme.txt", "jeu.fmt", 60, 2)
-- A table that cannot be opened: the destination is not touched.
mettre_en_forme("texte.txt", "intacte.txt", "absente.fmt", 60, 2)
-- An unusable table: its notices, and the old destination stays.
mettre_en_forme("texte.txt", "gardee.txt", "cassee.fmt", 60, 2)
-- No source: the old destination stays, a new one is not made.
mettre_en_forme("absent.txt", "ancienne.txt", "jeu.fmt", 60, 2)
mettre_en_forme("absent.txt", "creee.txt", "jeu.fmt", 60, 2)
print(pcall(mettre_en_forme, "texte.txt", "x.txt", "jeu.fmt", 60))
