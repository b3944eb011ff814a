-- The table file format: empty entries, keys and values as written, line ends,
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
