-- A finalizer may run at any allocation a script function makes (a number
-- converted to a string, a new handle, a pushed string), and it may destroy
-- with an explicit __gc the very object that function works on: the function
-- then refuses the object, or finishes on a copy.
collectgarbage("setstepmul", 100000)  -- one step runs a whole cycle
local function armer(h)
  local p = newproxy(true)
  getmetatable(p).__gc = function() h:__gc() end
end
local function detruire_pendant(h, f, ...)
  collectgarbage("stop")
  armer(h)
  collectgarbage("restart")  -- the next allocation collects
  return pcall(f, h, ...)
end
local function table_de_un()
  local t = Table_pointeurs.new()
  t:ajouter(Pointeur.new(7, 0x1234, 4))
  return t
end

local t = table_de_un()
local ok, p = detruire_pendant(t, t.index, 0)
print(ok, p:numero(), p:valeur(), pcall(t.nb_pt, t))
t = table_de_un()
print(detruire_pendant(t, t.lire_format))
t = table_de_un()
print(detruire_pendant(t, t.calculer, 5))
t = table_de_un()
print(detruire_pendant(t, t.fixer_format, 12))
local e = Table_ext_ins.new()
print(detruire_pendant(e, e.ouvrir, 123))
local f = Fichier.new()
print(detruire_pendant(f, f.open, 123, "rb"))
-- Without a finalizer at work, the same calls work as usual.
t = table_de_un()
print(t:index(0):valeur(), t:lire_format() == "<PT%d>\n")
t:fixer_format(12) print(t:lire_format())
-- A failing call whose message is being pushed when a finalizer's own
-- failing call sets another: each gets its own text.
local ferme, autre = Fichier.new(), Fichier.new()
local function armer_echec()
  local p = newproxy(true)
  getmetatable(p).__gc = function() print(pcall(autre.open, autre, string.rep("x", 40), "rb")) end
end
collectgarbage("stop") armer_echec() collectgarbage("restart")
print(pcall(ferme.get, ferme))
