-- The table file format: empty entries, keys and values as written, bad codes,
-- comments, other tools' forms, line ends,
-- long lines, a file that cannot be opened, and argument errors.
local function charger(nom)
  print("== " .. nom)
  local t = Table_ext_ins.new()
  t:fermer()
  t:ouvrir(nom)
  t:afficher()
  return t
end
charger("vides.tbl")
charger("formes.tbl")
-- The first line end decides: the later CR LF pairs keep their CR.
charger("mixte.tbl")
charger("crlf.tbl")
charger("long.tbl")
-- Files as other tools save them: a byte-order mark, comments, end and
-- line-break codes, spaces around "="; a table without any entry.
charger("windows.tbl")
charger("vide.tbl")
charger("commentaires.tbl")
-- A table in UTF-16 is refused and loads nothing.
print("== utf16")
local t16 = Table_ext_ins.new()
t16:fermer()
print(pcall(t16.ouvrir, t16, "utf16le.tbl"))
print(pcall(t16.ouvrir, t16, "utf16be.tbl", 1))
t16:afficher()

print("== erreurs")
local t = charger("vides.tbl")
print(pcall(t.ouvrir, t, "absent.tbl"))
print(pcall(t.ouvrir, t, "absent.tbl", 2))
t:afficher()  -- unchanged
print(pcall(t.ouvrir, t))
print(pcall(t.ouvrir, t, "vides.tbl", "deux"))
print(pcall(t.ouvrir, Buffer.new(), "vides.tbl"))
print(pcall(t.afficher, Table_pointeurs.new()))
print(pcall(t.fermer))

print("== fermer")
t:fermer()
t:afficher()
t:fermer()
t:afficher()
