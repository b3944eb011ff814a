-- Ext_ins.extraire and Ext_ins.inserer from a script.
local t = Table_ext_ins.new()
t:ouvrir("jeu.tbl")

local b = Buffer.new()
for _, o in ipairs({0x41, 0x42, 0x43, 0x0A, 0xF0, 0x01, 0xFF, 0x42, 0xF0, 0xFF, 0x41}) do b:push(o) end

local pts = Table_pointeurs.new(2)
for _, v in ipairs({ {3, 7}, {1, 0}, {2, 1}, {4, 11}, {5, 4}, {6, 9} }) do pts:ajouter(Pointeur.new(v[1], v[2], 2)) end

print("-- extraction to the console")
Ext_ins.extraire(b, t, Output.new(), pts)
print("")
print("-- the pointer table, sorted by value")
pts:afficher()

print("-- extraction to a buffer, then insertion of its text")
local texte = Output.new("Buffer")
Ext_ins.extraire(b, t, texte, pts)
local octets = Output.new("Buffer")
local nouveaux = Table_pointeurs.new(2)
Ext_ins.inserer(texte:get_buffer(), t, octets, nouveaux)
local v = octets:get_buffer()
local s = {}
for i = 0, v:size() - 1 do s[#s + 1] = string.format("%02X", v:index(i)) end
print(table.concat(s, " "))
nouveaux:afficher()

print("-- missing characters")
local edite = Buffer.new()
edite:push("<PT7>\nAzB\n<pt8>\n<PT9>")
local o = Output.new("Buffer")
local p = Table_pointeurs.new()
Ext_ins.inserer(edite, t, o, p)
p:afficher()

print("-- argument errors")
print(pcall(Ext_ins.extraire, b, t, Output.new()))
print(pcall(Ext_ins.extraire, b, pts, Output.new(), pts))
print(pcall(Ext_ins.inserer, t, t, Output.new(), pts))
print(pcall(Ext_ins.inserer, b, t, b, pts))
print(type(Ext_ins), getmetatable(Ext_ins))
