-- The result: the translated image's text and names, extracted again.
ROM, TEXTE, NOMS = "jeu_fr.rom", "texte_verif.txt", "objets_verif.txt"
dofile("extraire.lua")

io.write(lire(TEXTE), "\n", lire(NOMS))
if lire(TEXTE) == lire("texte_fr.txt") then
  print("Le texte extrait de " .. ROM .. " est identique à texte_fr.txt.")
else
  print("Le texte extrait de " .. ROM .. " diffère de texte_fr.txt !")
end
