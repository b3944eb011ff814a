-- dessiner_boites from a script: the table as a path or as an object, the
-- options' errors, a failed run that leaves the files of the last one.
local options = {largeur = 48, lignes = 2, largeur_glyphe = 8, hauteur_glyphe = 8, premier = 0x40, echelle = 1}
local t = Table_ext_ins.new()
t:ouvrir("jeu.tbl")
dessiner_boites("texte.txt", t, "jeu.fmt", "police.bmp", "objet.bmp", options)
dessiner_boites("texte.txt", "jeu.tbl", "jeu.fmt", "police.bmp", "chemin.bmp", options)
local function lire(nom) local f = io.open(nom, "rb"); local s = f:read("*a"); f:close(); return s end
print(lire("objet.bmp") == lire("chemin.bmp"), #lire("objet.bmp"))
-- Errors of the script: nothing is drawn.
local function essai(...)
  local ok, e = pcall(dessiner_boites, "texte.txt", "jeu.tbl", "jeu.fmt", "police.bmp", "erreur.png", ...)
  print(ok, e)
end
essai()
essai({lignes = 2})
essai({largeur = 48})
essai({largeur = 48, lignes = 2, echelle = 9})
essai({largeur = 48, lignes = "deux"})
essai({largeur = 48, lignes = 0})
print(pcall(dessiner_boites, "texte.txt", Buffer.new(), "jeu.fmt", "police.bmp", "erreur.png", options))
print(io.open("erreur.png") == nil)
-- A font that cannot be read: a message, the old picture stays, status 1.
dessiner_boites("texte.txt", "jeu.tbl", "jeu.fmt", "absente.bmp", "chemin.bmp", options)
print(lire("objet.bmp") == lire("chemin.bmp"))
os.remove("objet.bmp")
os.remove("objet.bmp.txt")
os.remove("chemin.bmp")
