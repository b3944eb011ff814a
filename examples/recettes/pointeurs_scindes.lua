-- Split pointer tables: the low bytes of the pointers in one table, the
-- high bytes in another, as many 8-bit games keep them.
-- The helpers are beside the recipe; its files go to a folder of its own.
dofile((arg[0]:match("^.*/") or "") .. "commun.lua")
local ROM, TBL = dossier_de_travail("jeu.rom", "jeu.tbl")
table_lettres(TBL)

-- Three strings at 0x0120, 0x0125 and 0x0129 of the image; low bytes at 0x10,
-- high bytes at 0x18.
local image = nouvelle_image(0x140)
image.placer(0x10, "\32\37\41")
image.placer(0x18, "\1\1\1")
image.placer(0x120, coder("EPEE") .. "\255")
image.placer(0x125, coder("ARC") .. "\255")
image.placer(0x129, coder("LANCE") .. "\255")
image.ecrire(ROM)

local rom = Fichier.new()
rom:open(ROM, "rb")
local bas = Table_pointeurs.new(1)
bas:charger(rom, 0x10, 3, 1)
local haut = Table_pointeurs.new(1)
haut:charger(rom, 0x18, 3, 1)
-- One table of 2-byte pointers made from the two halves.
local pt = Table_pointeurs.new(2)
for i = 0, 2 do
  local b, h = bas:index(i), haut:index(i)
  pt:ajouter(Pointeur.new(i + 1, h:valeur() * 256 + b:valeur(), 2))
end
pt:calculer("X-$120")
local tbl = Table_ext_ins.new()
tbl:ouvrir(TBL)
extraire_vers_console(charger_bloc(rom, 0x120, 15), tbl, pt)

-- Insertion writes the two halves back into their own tables.
local texte = Buffer.new()
texte:push("<PT0001>\nHACHE<FIN>\n<PT0002>\nFRONDE<FIN>\n<PT0003>\nBATON<FIN>\n")
local octets = Output.new("Buffer")
local nouveaux = Table_pointeurs.new(2)
Ext_ins.inserer(texte, tbl, octets, nouveaux)
nouveaux:calculer("X+$120")
rom:close()
rom:open(ROM, "rb+")
rom:seek(0x120, 0)
rom:write(octets:get_buffer())
for i = 0, nouveaux:nb_pt() - 1 do
  local v = nouveaux:index(i):valeur()
  rom:seek(0x10 + i, 0)
  Pointeur.new(i + 1, andB(v, 0xFF), 1):ecrire(rom)
  rom:seek(0x18 + i, 0)
  Pointeur.new(i + 1, shift_r(v, 8), 1):ecrire(rom)
end
rom:close()
local s = lire_fichier(ROM)
print(string.format("bas : %02X %02X %02X  haut : %02X %02X %02X",
  s:byte(0x11), s:byte(0x12), s:byte(0x13), s:byte(0x19), s:byte(0x1A), s:byte(0x1B)))
