-- A game's dictionaries read into a table and written back: a recursive
-- DTE, padded and terminated MTE, refusals (a loop, a short buffer, a string
-- that does not fit), which are failures of the run (status 1), and the
-- argument errors.
local t = Table_ext_ins.new()
for c = 0x20, 0x7E do t:ajouter(string.format("%02X=%s", c, string.char(c))) end
t:ajouter("$F0=<col>,1")

local function tampon(...)
  local b = Buffer.new()
  for _, v in ipairs({...}) do b:push(v) end
  return b
end

-- 80 = "e ", 81 = 82 "s", 82 = "l" 80, 83 = <col> and its parameter.
t:lire_dictionnaire(tampon("e ", 0x82, "s", "l", 0x80, 0xF0, 0x81), "80", 4, 2)
for _, c in ipairs({"80", "81", "82", "83"}) do print(c, t:texte(c), t:code(t:texte(c))) end
t:lire_dictionnaire(tampon(0x82, "s", "l", 0x80), "80", 2, 2, {recursif = false})
t:lire_dictionnaire(tampon("roi", 0xFF, 0xFF, "duc", 0xFF, 0xFF), "C0", 2, 5, {fin = 0xFF})
t:lire_dictionnaire(tampon("roi", 0, "chevalier", 0), "C8", 2, 0, {fin = 0})
print(t:texte("C0"), t:texte("C1"), t:texte("C8"), t:texte("C9"))
print(t:decoder(tampon(0xC0, 0x20, 0x82, 0xC9, 0x83)))

-- Refused: nothing added.
t:lire_dictionnaire(tampon(0xA1, "a", 0xA2, "b", 0xA0, "c"), "A0", 3, 2)
t:lire_dictionnaire(tampon("abc"), "A0", 2, 2)
t:lire_dictionnaire(tampon("abc"), "A0", 1, 0, {fin = 0})
print(t:texte("A0"))

for _, appel in ipairs({
  function() t:lire_dictionnaire(tampon("ab"), "80", 1, 0) end,
  function() t:lire_dictionnaire(tampon("ab"), "8G", 1, 2) end,
  function() t:lire_dictionnaire(tampon("ab"), "8000000000", 1, 2) end,
  function() t:lire_dictionnaire(tampon("ab"), "80", -1, 2) end,
  function() t:lire_dictionnaire(tampon("ab"), "80", 1, 2, {fin = 256}) end,
  function() t:lire_dictionnaire(tampon("ab"), "80", 1, 2, 5) end,
  function() t:ecrire_dictionnaire("absent.txt", "80", 2) end,
  function() t:ecrire_dictionnaire("absent.txt", "80", 2, -1) end,
}) do print(pcall(appel)) end

local f = io.open("paires.txt", "wb")
f:write("es\nle\n\0\0\n")
f:close()
local d = t:ecrire_dictionnaire("paires.txt", "80", 2)
print(d:size(), t:texte("80"), t:texte("81"), t:texte("82"), t:code("e "), t:code("es"))
print(t:decoder(t:encoder("les lieux")))
f = io.open("noms.txt", "wb")
f:write("roi\nchevaux\n")
f:close()
print(t:ecrire_dictionnaire("noms.txt", "C0", 4, 0xFF))
d = t:ecrire_dictionnaire("noms.txt", "C0", 0, 0xFF)
local u = Table_ext_ins.new()
for c = 0x20, 0x7E do u:ajouter(string.format("%02X=%s", c, string.char(c))) end
u:lire_dictionnaire(d, "C0", 2, 0, {fin = 0xFF})
print(u:texte("C0"), u:texte("C1"))
print("fin")
