-- Extraction of the title menu from its unpacked block (MENU, which sompak
-- decompressed from the image): the block starts with the number of entries
-- and one 1-byte offset per entry, then the entries.
MENU       = MENU       or "menu_en.bin"
MENU_TEXTE = MENU_TEXTE or "menu_en.txt"

local f = Fichier.new()
f:open(MENU, "rb")
local n = f:get()

local pointeurs = Table_pointeurs.new()
pointeurs:charger(f, 1, n, 1)
local depart = 1 + n
pointeurs:calculer(string.format("X-%d", depart))  -- offsets in the block -> offsets in the entries

-- The entries run up to the end code of the last one.
local fin = longueur_bloc(f, depart, pointeurs, MENU_TAILLE - depart)

local entrees = Buffer.new()
f:seek(depart, 0)
f:read(entrees, fin)
f:close()

local caracteres = Table_ext_ins.new()
caracteres:ouvrir("jeu.tbl")
local sortie = Output.new("Fichier", MENU_TEXTE, "w")
Ext_ins.extraire(entrees, caracteres, sortie, pointeurs)
sortie:get_fichier():close()
print(string.format("%s : %d entrées -> %s", MENU, n, MENU_TEXTE))
