-- Dictionary compression, prepared on the inserted translation: the DTE
-- pairs and the MTE strings that would save the most bytes. The item names
-- stay out of them: the translator may still rename an item, and a pair or
-- a string made across a name would then no longer fit the text. So
-- supprimer_mots first makes each name a tag, which both optimisers pass over.
-- The one-byte codes 55-DF of jeu.tbl are free: a pair or a string of the
-- library would take one of them (a reference of one byte).
DTE_PAIRES = DTE_PAIRES or 16
MTE_CHAINES, MTE_LONGUEUR, MTE_BIBLIOTHEQUE, MTE_REFERENCE = 8, 5, 64, 1

-- The names of objets_fr.txt, without their padding.
local liste = io.open("noms_fr.txt", "wb")
for ligne in io.lines("objets_fr.txt") do
  local nom = ligne:gsub("_+$", "")
  if nom ~= "" then liste:write(nom, "\n") end
end
liste:close()

supprimer_mots("texte_fr_boites.txt", "texte_fr_protege.txt", "noms_fr.txt")
optimiser_dte("texte_fr_protege.txt", "dte_fr.txt", DTE_PAIRES)
optimiser_mte("texte_fr_protege.txt", "mte_fr.txt", MTE_CHAINES, MTE_LONGUEUR, MTE_BIBLIOTHEQUE, MTE_REFERENCE)
