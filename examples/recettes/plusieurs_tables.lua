-- Several character tables in one script: the dialogue uses one table, the
-- menu of the same image another, in which the same bytes are other letters.
dofile("commun.lua")
table_lettres("dialogue.tbl")
ecrire_fichier("menu.tbl", "80=Jouer\n81=Options\n82=Quitter\nA0= \nFF=<FIN>\\n\n")

ecrire_fichier("jeu.rom", coder("SALUT") .. "\255" .. "\128\160\129\160\130\255")
local rom = Fichier.new()
rom:open("jeu.rom", "rb")

local dialogue = Table_ext_ins.new()
dialogue:ouvrir("dialogue.tbl")
local menu = Table_ext_ins.new()
menu:ouvrir("menu.tbl")

local pt = Table_pointeurs.new(2)
pt:ajouter(Pointeur.new(1, 0, 2))
extraire_vers_console(charger_bloc(rom, 0, 6), dialogue, pt)
local pm = Table_pointeurs.new(2)
pm:ajouter(Pointeur.new(1, 0, 2))
extraire_vers_console(charger_bloc(rom, 6, 6), menu, pm)
