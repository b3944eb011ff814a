-- Pointers relative to their own address: the game stores, in each 2-byte
-- slot, the distance from the slot to its string (little-endian).
-- The helpers are beside the recipe; its files go to a folder of its own.
dofile((arg[0]:match("^.*/") or "") .. "commun.lua")
local ROM, TBL = dossier_de_travail("jeu.rom", "jeu.tbl")
table_lettres(TBL)

-- The image: two slots at 0x10, the strings at 0x20 and 0x26.
local image = nouvelle_image(0x30)
image.placer(0x10, string.char(0x10, 0x00, 0x14, 0x00))  -- 0x10+0x10, 0x12+0x14
image.placer(0x20, coder("HELLO") .. "\255")
image.placer(0x26, coder("BYE") .. "\255")
image.ecrire(ROM)

local tbl = Table_ext_ins.new()
tbl:ouvrir(TBL)
local debut = 0x20

-- The text of the image's two slots, from the block of `taille` bytes at
-- the start of the strings.
local function extraire(taille)
  local rom = Fichier.new()
  rom:open(ROM, "rb")
  local pt = Table_pointeurs.new(2)
  pt:charger(rom, 0x10, 2, 2)
  pt:inverser()  -- little-endian
  -- Each pointer gets its own formula: X plus its slot, less the block's start.
  for i = 0, pt:nb_pt() - 1 do
    local slot = 0x10 + 2 * i
    pt:calculer(string.format("X+%d-%d", slot, debut), i)
  end
  extraire_vers_console(charger_bloc(rom, debut, taille), tbl, pt)
  rom:close()
end
extraire(10)

-- Back again: a slot holds the string's offset plus the block's start, less
-- the slot's address.
local texte = Buffer.new()
texte:push("<PT0001>\nBONJOUR<FIN>\n<PT0002>\nSALUT<FIN>\n")
local octets = Output.new("Buffer")
local nouveaux = Table_pointeurs.new(2)
Ext_ins.inserer(texte, tbl, octets, nouveaux)
nouveaux:trier_num()
for i = 0, nouveaux:nb_pt() - 1 do
  local slot = 0x10 + 2 * i
  nouveaux:calculer(string.format("X+%d-%d", debut, slot), i)
  local p = nouveaux:index(i)
  print(string.format("pointeur %d : %04X", p:numero(), p:valeur()))
end
-- The new text where the old one was, then the pointers, little-endian
-- again, each into its slot.
local bloc = octets:get_buffer()
local rom = Fichier.new()
rom:open(ROM, "rb+")
rom:seek(debut, 0)
rom:write(bloc)
nouveaux:inverser()
for i = 0, nouveaux:nb_pt() - 1 do
  rom:seek(0x10 + 2 * i, 0)
  nouveaux:index(i):ecrire(rom)
end
rom:close()
local s = lire_fichier(ROM)
print(string.format("emplacements : %02X %02X %02X %02X", s:byte(0x11), s:byte(0x12), s:byte(0x13), s:byte(0x14)))

-- Read again from the image, the new slots lead to the new text.
extraire(bloc:size())
