-- The searches from a script: what they return, their options, a table
-- completed from a match and written out, and the errors of their arguments.
local function ecrire(nom, octets)
  local f = assert(io.open(nom, "wb"))
  f:write(octets)
  f:close()
end
local function lister(t)
  local cles = {}
  for k in pairs(t) do cles[#cles + 1] = k end
  table.sort(cles)
  local s = {}
  for _, k in ipairs(cles) do s[#s + 1] = k .. "=" .. string.format("%X", t[k]) end
  return table.concat(s, " ")
end

-- A=0x20.., a=0x40..; "Le Roi" at 3, its pointer (LE, +$8000) at 0x10;
-- "ROI" at 0x18.
ecrire("jeu.rom", "\0\0\0\43\68\0\49\78\72\255" .. string.rep("\0", 6) .. "\3\128\10\128\0\128\1\128"
  .. "\49\46\40")

local r = chercher_relatif("jeu.rom", "Le Roi")
print(#r, r[1].offset, r[1].genre, r[1].taille, r[1].ordre, lister(r[1].codes))
r = chercher_relatif("jeu.rom", "roi", {casse = true})
print(#r, lister(r[1].codes))
local deux = chercher_relatif("jeu.rom", "ab", {taille = 2, ordre = "le"})
print(#deux)

local m = chercher_motif("jeu.rom", "aaab", {})
print(#m, m[1] and lister(m[1].codes))

local t = Table_ext_ins.new()
t:completer(r[1])
t:ecrire("jeu.tbl")
local f = io.open("jeu.tbl"):read("*a")
print(#f, f:sub(1, 10))

local p = chercher_pointeurs("jeu.rom", {3}, 2, "X+$8000", {zone = {0, 16}, suite = 2})
print(#p.places, p.places[1].offset, p.places[1].cible)
for _, s in ipairs(p.suites) do print(s.offset, s.nombre, table.concat(s.cibles, " ")) end
-- Findings of a search stand for their offsets.
p = chercher_pointeurs("jeu.rom", chercher_relatif("jeu.rom", "Le Roi"), 2, "X+$8000")
print(#p.places, p.places[1].cible)
p = chercher_pointeurs("jeu.rom", {}, 2, "X+$8000", {ordre = "be", zone = {0, 16}})
print(#p.places, #p.suites)

for _, essai in ipairs({
  function() chercher_relatif("jeu.rom", "Le Roi", {taille = "deux"}) end,
  function() chercher_relatif("jeu.rom", "Le Roi", {ordre = "xx"}) end,
  function() chercher_relatif("jeu.rom", "Le Roi", 5) end,
  function() chercher_motif("jeu.rom", "") end,
  function() chercher_motif("jeu.rom", "anna", {taile = 2}) end,
  function() chercher_pointeurs("jeu.rom", {}, 2, "X", {[1] = 0}) end,
  function() chercher_pointeurs("jeu.rom", {3, "x"}, 2, "X") end,
  function() chercher_pointeurs("jeu.rom", {-1}, 2, "X") end,
  function() chercher_pointeurs("jeu.rom", {{genre = "relatif"}}, 2, "X") end,
  function() chercher_pointeurs("jeu.rom", {}, 2, "X", {zone = 3}) end,
  function() chercher_pointeurs("jeu.rom", {}, 2, "X", {suite = 0}) end,
  function() chercher_pointeurs("jeu.rom", {}, 2, "X)") end,
  function() t:completer({genre = "autre", codes = {}}) end,
  function() t:completer({genre = "motif", codes = {a = "x"}}) end,
}) do
  print(pcall(essai))
end

-- A text the file form cannot hold: refused, the file left as it was.
local u = Table_ext_ins.new()
u:completer({genre = "motif", codes = {["a\\nb"] = 5}})
u:ecrire("jeu.tbl")
print(#io.open("jeu.tbl"):read("*a"))

-- A ROM that cannot be opened: its message, the failure recorded (status 1).
r = chercher_relatif("absente.rom", "Le Roi")
print(#r)
