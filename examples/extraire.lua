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
pointeurs:calculer(FORMULE_EXTRACTION) -- game addresses -> offsets in the text area

-- The block runs from the start of the text area to the end code of its last string.
local fin = longueur_bloc(rom, ROM_TEXTE, pointeurs, ROM_TEXTE_TAILLE)

local bloc = Buffer.new()
rom:seek(ROM_TEXTE, 0)
rom:read(bloc, fin)
rom:close()

local sortie = Output.new("Fichier", TEXTE, "w")
Ext_ins.extraire(bloc, caracteres, sortie, pointeurs)
sortie:get_fichier():close()
print(string.format("%s : %d octets de texte, %d pointeurs -> %s", ROM, bloc:size(), pointeurs:nb_pt(), TEXTE))

extraire_fixe(ROM, "jeu.tbl", NOMS, ROM_NOMS, ROM_NB_NOMS, ROM_TAILLE_NOM)
