-- Extraction: the dialogue (through its pointer table) and the item names.
-- verifier.lua runs it again on the translated image with other file names.
ROM   = ROM   or "jeu.rom"
TEXTE = TEXTE or "texte_en.txt"
NOMS  = NOMS  or "objets_en.txt"

local rom = Fichier.new()
rom:open(ROM, "rb")

-- jeu.tbl, and the image's DTE dictionary (recursive: an entry may stand for
-- other entries), which decodes the compressed dialogue.
local caracteres = table_du_jeu(ROM)

local pointeurs = Table_pointeurs.new()
pointeurs:charger(rom, ROM_POINTEURS, ROM_NB_POINTEURS, ROM_TAILLE_PT)
pointeurs:inverser()                   -- stored least significant byte first
pointeurs:calculer(FORMULE_EXTRACTION) -- game addresses -> offsets in the image
pointeurs:trier_val()

-- A string may lie anywhere in the image (a translation places its strings in
-- the free space): each is read from its offset up to its end code and
-- extracted with the pointers to it, in the order of the image.
local sortie = Output.new("Fichier", TEXTE, "w")
local octets, i = 0, 0
while i < pointeurs:nb_pt() do
  local debut = pointeurs:index(i):valeur()
  local ici = Table_pointeurs.new()
  while i < pointeurs:nb_pt() and pointeurs:index(i):valeur() == debut do
    ici:ajouter(Pointeur.new(pointeurs:index(i):numero(), 0, 4))
    i = i + 1
  end
  local chaine = Buffer.new()
  local longueur = longueur_bloc(rom, debut, ici, ROM_TAILLE - debut)
  rom:seek(debut, 0)
  rom:read(chaine, longueur)
  Ext_ins.extraire(chaine, caracteres, sortie, ici)
  octets = octets + longueur
end
sortie:get_fichier():close()
rom:close()
print(string.format("%s : %d octets de texte, %d pointeurs -> %s", ROM, octets, pointeurs:nb_pt(), TEXTE))

extraire_fixe(ROM, "jeu.tbl", NOMS, ROM_NOMS, ROM_NB_NOMS, ROM_TAILLE_NOM)
