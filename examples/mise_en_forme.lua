-- The translation rewrapped to the game's boxes with the font's widths
-- (jeu.fmt, which largeurs.lua writes): texte_fr_boites.txt, which
-- verifier_boites.lua measures, dessiner.lua draws and inserer.lua inserts.
mettre_en_forme("texte_fr.txt", "texte_fr_boites.txt", "jeu.fmt", BOITE_LARGEUR, BOITE_LIGNES)
