-- The translated image's title menu, unpacked again by sompak, extracted again.
MENU, MENU_TEXTE = "menu_verif.bin", "menu_verif.txt"
dofile("extraire_menu.lua")

io.write(lire(MENU_TEXTE))
if lire(MENU_TEXTE) == lire("menu_fr.txt") then
  print("Le menu extrait de jeu_fr.rom est identique à menu_fr.txt.")
else
  print("Le menu extrait de jeu_fr.rom diffère de menu_fr.txt !")
end
