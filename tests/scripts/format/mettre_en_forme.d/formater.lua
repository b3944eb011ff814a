-- mettre_en_forme: blocks rewrapped to 60 wide, 2 lines a box.
mettre_en_forme("texte.txt", "forme.txt", "jeu.fmt", 60, 2)
-- A table that cannot be opened: the destination is not touched.
mettre_en_forme("texte.txt", "intacte.txt", "absente.fmt", 60, 2)
-- An unusable table: its notices, and the destination is left empty.
mettre_en_forme("texte.txt", "videe.txt", "cassee.fmt", 60, 2)
-- No source: the destination has been created empty.
mettre_en_forme("absent.txt", "creee.txt", "jeu.fmt", 60, 2)
print(pcall(mettre_en_forme, "texte.txt", "x.txt", "jeu.fmt", 60))
