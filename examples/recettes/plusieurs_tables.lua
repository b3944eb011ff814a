-- Several character tables in one script: the dialogue uses one table, the
-- menu of the same image another, in which the same bytes are other letters.
-- The helpers are beside the recipe; its files go to a folder of its own.
dofile((arg[0]:match("^.*/") or "") .. "commun.lua")
local ROM, DIALOGUE, MENU = dossier_de_travail("jeu.rom", "dialogue.tbl", "menu.tbl")
table_lettres(DIALOGUE)
ecrire_fichier(MENU, "80=Jouer\n81=Options\n82=Quitter\nA0= \nFF=<FIN>\\n\n")

ecrire_fichier(ROM, coder("SALUT") .. "\255" .. "\128\160\129\160\130\255")
local rom = Fichier.new()
rom:open(ROM, "rb")

local dialogue = Table_ext_ins.new()
dialogue:ouvrir(DIALOGUE)
local menu = Table_ext_ins.new()
menu:ouvrir(MENU)

local pt = Table_pointeurs.new(2)
pt:ajouter(Pointeur.new(1, 0, 2))
extraire_vers_console(charger_bloc(rom, 0, 6), dialogue, pt)
local pm = Table_pointeurs.new(2)
pm:ajouter(Pointeur.new(1, 0, 2))
extraire_vers_console(charger_bloc(rom, 6, 6), menu, pm)
