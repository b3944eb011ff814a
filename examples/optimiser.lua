-- Dictionary compression beyond the game's DTE: the MTE strings that would
-- save the most bytes in the translation that inserer.lua compressed, on the
-- text it protected (texte_fr_protege.txt: the item names and the table's
-- own words are tags, which the optimiser passes over). With jeu.tbl, a
-- string starts and ends on its units: no string splits an accented letter.
-- The one-byte codes A0-DF of jeu.tbl are free: a string of the library
-- would take one of them (a reference of one byte).
MTE_CHAINES, MTE_LONGUEUR, MTE_BIBLIOTHEQUE, MTE_REFERENCE = 8, 5, 64, 1

optimiser_mte("texte_fr_protege.txt", "mte_fr.txt", MTE_CHAINES, MTE_LONGUEUR, MTE_BIBLIOTHEQUE, MTE_REFERENCE,
  "jeu.tbl")
