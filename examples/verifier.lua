-- The result: the translated image's text and names, extracted again.
ROM, TEXTE, NOMS = "jeu_fr.rom", "texte_verif.txt", "objets_verif.txt"
dofile("extraire.lua")

io.write(lire(TEXTE), "\n", lire(NOMS))
-- What was inserted is the translation as the formatter rewrapped it.
if lire(TEXTE) == lire("texte_fr_boites.txt") then
  print("Le texte extrait de " .. ROM .. " est identique à texte_fr_boites.txt.")
else
  print("Le texte extrait de " .. ROM .. " diffère de texte_fr_boites.txt !")
end
