-- A checksum recomputed after insertion: this game keeps, in its last two
-- bytes, the sum of all the other bytes modulo $10000 (most significant
-- first), and refuses to start when it is wrong.
-- The helpers are beside the recipe; its files go to a folder of its own.
dofile((arg[0]:match("^.*/") or "") .. "commun.lua")
local ROM, TBL = dossier_de_travail("jeu.rom", "jeu.tbl")
table_lettres(TBL)

local function somme(s)
  local total = 0
  for i = 1, #s - 2 do total = (total + s:byte(i)) % 0x10000 end
  return total
end

local corps = string.rep("\0", 16) .. coder("HELLO") .. "\255" .. string.rep("\0", 10)
local t = somme(corps .. "\0\0")
ecrire_fichier(ROM, corps .. string.char(math.floor(t / 256), t % 256))

-- The translation goes in at 0x10.
local tbl = Table_ext_ins.new()
tbl:ouvrir(TBL)
local texte = Buffer.new()
texte:push("SALUT<FIN>\n")
local octets = Output.new("Buffer")
Ext_ins.inserer(texte, tbl, octets, Table_pointeurs.new())
local rom = Fichier.new()
rom:open(ROM, "rb+")
rom:seek(0x10, 0)
rom:write(octets:get_buffer())

-- The sum of every byte but the last two, read back from the file.
rom:seek(0, 2)
local taille = rom:tell()
rom:seek(0, 0)
local total = 0
for i = 1, taille - 2 do total = (total + rom:get()) % 0x10000 end
rom:seek(-2, 2)
Pointeur.new(0, total, 2):ecrire(rom)
rom:close()

local s = lire_fichier(ROM)
print(string.format("somme : %04X, enregistrée : %02X%02X", somme(s), s:byte(#s - 1), s:byte(#s)))
