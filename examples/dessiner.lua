-- The boxes of the rewrapped translation as the game will show them, drawn
-- with the font into which accents.lua drew the accented letters, before the
-- text is inserted: boites_fr.png, and beside it the listing
-- boites_fr.png.txt, which must name no overflow and no missing character
-- (nothing but a "PTn : B boîtes" line per string).
IMAGE = IMAGE or "boites_fr.png"
dessiner_boites("texte_fr_boites.txt", "jeu.tbl", "jeu.fmt", "police_fr.bmp", IMAGE,
  { largeur = BOITE_LARGEUR, lignes = BOITE_LIGNES })

local chaines, fautes = 0, 0
for ligne in io.lines(IMAGE .. ".txt") do
  if ligne:match("^PT%d+ : %d+ boîtes$") then
    chaines = chaines + 1
  else
    print(ligne)
    fautes = fautes + 1
  end
end
if fautes > 0 then error(string.format("%s : %d dépassement(s) ou caractère(s) absent(s)", IMAGE, fautes)) end
print(string.format("%s : %d chaînes, ni dépassement ni caractère absent", IMAGE, chaines))
