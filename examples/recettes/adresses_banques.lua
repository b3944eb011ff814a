-- Banked addresses written as a formula: the game's 3-byte pointers hold a
-- bank and an address in the window $8000-$FFFF of that bank; each bank is
-- $8000 bytes of the image (bank 0 at offset 0).
-- The helpers are beside the recipe; its files go to a folder of its own.
dofile((arg[0]:match("^.*/") or "") .. "commun.lua")
local ROM, TBL = dossier_de_travail("jeu.rom", "jeu.tbl")
table_lettres(TBL)

-- Strings at offsets $8004 and $8009 of the image: bank 1, addresses $8004
-- and $8009. The pointers (bank, then address, most significant first) at 0x20.
local image = nouvelle_image(0x8010)
image.placer(0x20, "\1\128\4\1\128\9")
image.placer(0x8004, coder("NORD") .. "\255")
image.placer(0x8009, coder("SUD") .. "\255")
image.ecrire(ROM)

local rom = Fichier.new()
rom:open(ROM, "rb")
local pt = Table_pointeurs.new(3)
pt:charger(rom, 0x20, 2, 3)
-- Image offset = bank * $8000 + (address - $8000), less the block's start $8004.
pt:calculer("X/$10000*$8000+X%$10000-$8000-$8004")
pt:afficher()
local tbl = Table_ext_ins.new()
tbl:ouvrir(TBL)
extraire_vers_console(charger_bloc(rom, 0x8004, 9), tbl, pt)

-- And the other way: bank = offset / $8000, address = offset % $8000 + $8000.
local nouveaux = Table_pointeurs.new(3)
nouveaux:ajouter(Pointeur.new(1, 0, 3))
nouveaux:ajouter(Pointeur.new(2, 7, 3))
nouveaux:calculer("X+$8004")
nouveaux:calculer("X/$8000*$10000+X%$8000+$8000")
nouveaux:afficher()
