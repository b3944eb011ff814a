-- A longer translation placed over the old text block and the game's empty
-- padding, its pointers written, and every string read back through them.
local function ecrire(nom, octets)
  local f = assert(io.open(nom, "wb"))
  f:write(octets)
  f:close()
end

-- The game: three 2-byte pointers at 0 (addresses $8000 + offset), the old
-- text at $10-$1F, code at $20-$2F, padding of $FF at $30-$3F.
ecrire("jeu.rom", "\0\16\0\20\0\24" .. string.rep("\0", 10) ..
       "OUI\255NON\255FIN\255" .. string.rep("\0", 4) ..
       string.rep("C", 16) .. string.rep("\255", 16))
ecrire("jeu.tbl", "41=A\n42=B\n43=C\n44=D\n45=E\n46=F\n47=G\n48=H\n49=I\n4A=J\n4B=K\n4C=L\n4D=M\n" ..
       "4E=N\n4F=O\n50=P\n51=Q\n52=R\n53=S\n54=T\n55=U\n56=V\n57=W\n58=X\n59=Y\n5A=Z\n20= \nFF=<FIN>\\n\n")
local tbl = Table_ext_ins.new()
tbl:ouvrir("jeu.tbl")

local traduction = "<PT0001>\nD ACCORD<FIN>\n<PT0002>\nPAS DU TOUT<FIN>\n<PT0003>\nD ACCORD<FIN>\n"
local texte = Buffer.new()
texte:push(traduction)
local code = Output.new("Buffer")
local pt = Table_pointeurs.new()
Ext_ins.inserer(texte, tbl, code, pt)

local e = Espace_libre.new()
e:ajouter(0x30, 0x40)
e:ajouter(0x10, 0x20)
print("libre avant", e:libre())
local rom = Fichier.new()
rom:open("jeu.rom", "rb+")
print("placé", e:placer(code:get_buffer(), pt, rom, {code_fin = "FF", remplissage = 0}))
print("libre après", e:libre())
for _, z in ipairs(e:zones()) do print(string.format("zone $%X-$%X", z[1], z[2])) end
pt:calculer("X+$8000")
pt:fixer_taille_pt(2)
pt:trier_num()
for i = 0, pt:nb_pt() - 1 do
  local p = pt:index(i)
  rom:seek((p:numero() - 1) * 2, 0)
  p:ecrire(rom)
end
rom:close()

-- Read back: each string from its pointer up to its end code.
rom:open("jeu.rom", "rb")
local lu = Table_pointeurs.new(2)
lu:charger(rom, 0, 3, 2)
lu:calculer("X-$8000")
local sortie = Output.new("Buffer")
for i = 0, lu:nb_pt() - 1 do
  local p = lu:index(i)
  local b = Buffer.new()
  rom:seek(p:valeur(), 0)
  repeat
    local o = rom:get()
    b:push(o)
  until o == 255 or o < 0
  local un = Table_pointeurs.new()
  un:ajouter(Pointeur.new(p:numero(), 0, 4))
  Ext_ins.extraire(b, tbl, sortie, un)
end
local relu = sortie:get_buffer()
local chaine = {}
for i = 0, relu:size() - 1 do chaine[#chaine + 1] = string.char(relu:index(i)) end
print(table.concat(chaine) == traduction and "relu à l'identique" or table.concat(chaine))
rom:close()

-- Refusals: nothing written.
print(pcall(e.ajouter, e, 8, 4))
print(pcall(e.ajouter, e, -2, 4))
print(pcall(e.placer, e, code:get_buffer(), pt, rom, {alignment = 2}))
print(pcall(e.placer, e, code:get_buffer(), pt, rom, {alignement = 0}))
print(pcall(e.placer, e, code:get_buffer(), pt, rom, {remplissage = 256}))
print(pcall(e.placer, e, code:get_buffer(), pt, rom, {partager = 0}))
print(pcall(e.placer, e, code:get_buffer(), pt, rom, {code_fin = "F G"}))
print(pcall(e.placer, e, code:get_buffer(), pt, rom, {code_fin = 255}))
print(pcall(e.placer, e, code:get_buffer(), pt, rom, "FF"))
print(pcall(e.placer, e, code, pt, rom))
rom:open("jeu.rom", "rb+")
local autre = Espace_libre.new()
autre:ajouter(0x38, 0x48)
local p2 = Table_pointeurs.new()
Ext_ins.inserer(texte, tbl, Output.new("Buffer"), p2)
print(pcall(autre.placer, autre, code:get_buffer(), p2, rom))
local vide = Table_pointeurs.new()
vide:ajouter(Pointeur.new(7, 40, 4))
print(pcall(e.placer, e, code:get_buffer(), vide, rom))
-- The strings no longer fit: a message, and the batch fails.
p2:vider()
Ext_ins.inserer(texte, tbl, Output.new("Buffer"), p2)
print("placé", e:placer(code:get_buffer(), p2, rom))
rom:close()
