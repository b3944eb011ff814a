-- Pointeur: construction, the three members, ecrire.
local function montrer(p) print(p:numero(), p:valeur(), p:taille()) end
montrer(Pointeur.new())
montrer(Pointeur.new(5, 300, 1))          -- not cut
montrer(Pointeur.new(1, 2))               -- not three arguments: empty
montrer(Pointeur.new(1, 2, 3, 4))
montrer(Pointeur.new("7", 2.5, -1))
local p = Pointeur.new()
print(select('#', p:numero(-1)), select('#', p:valeur(2^32 + 7)), select('#', p:taille(2.5)))
montrer(p)
p:valeur(0x80000000) p:numero(-2^31)
montrer(p)
print(pcall(Pointeur.new, 1, "x", 3))
print(pcall(p.numero, Buffer.new()))
print(pcall(p.valeur, p, {}))

local f = Fichier.new()
f:open("sortie.bin", "wb")
Pointeur.new(5, 300, 1):ecrire(f)
for _, taille in ipairs({4, 3, 2}) do Pointeur.new(1, 0x11223344, taille):ecrire(f) end
for _, taille in ipairs({0, 5, -1}) do
  local q = Pointeur.new(1, 2, taille)
  print(pcall(q.ecrire, q, f))
end
print(pcall(p.ecrire, p, Buffer.new()))
print(pcall(p.ecrire, p))
p:taille(1) p:ecrire(f)
f:close()
print(pcall(p.ecrire, p, f))
