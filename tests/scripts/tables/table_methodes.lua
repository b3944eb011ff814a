-- The table's methods on a table with every line form: a text encoded and
-- decoded back, lookups, entries in code order, removal. A character the
-- table lacks in encoder is text lost: the run ends with status 1.
local t = Table_ext_ins.new()
t:ouvrir("jeu.tbl")
t:ajouter("43=C\n44=D")
t:ajouter("41=a", 2)      -- insertion strict: a new text, the extraction side takes it
t:ajouter("$F2=<x>,300")

local function hexa(b)
  local o = {}
  for i = 0, b:size() - 1 do o[#o + 1] = string.format("%02X", b:index(i)) end
  return table.concat(o, " ")
end

local texte = "AB <col><07>C<nom><01><02>D\n<FIN>"
local b = t:encoder(texte)
print(hexa(b))
print(t:decoder(b))
print(t:decoder(b, 4), t:decoder(b, b:size()), t:decoder(b, 1, 1000))
print(pcall(t.decoder, t, b, -1))
print(pcall(t.decoder, t, b, 0, -1))
print(t:code("a"), t:code("A"), t:code("\n"), t:texte("41"), t:texte("fe01"))
for _, e in ipairs(t:entrees()) do print(e.code, string.format("%q", e.texte), e.parametres) end
print(t:retirer("FE01"), t:code("<nom>"), t:decoder(b, 7))
print(hexa(t:encoder("A?B")))
t:fermer()
print(#t:entrees(), t:code("<41>"))
print("fin")
