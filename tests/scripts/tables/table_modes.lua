-- One file of conflicts under each mode: the messages, then what each side keeps.
-- The built-in entries are dropped first so that the listings stay short, but
-- for the last two tables, which show how a file meets them.
local function charger(...)
  local t = Table_ext_ins.new()
  t:fermer()
  t:ouvrir(...)
  t:afficher()
end
print("== mode absent") charger("conflits.tbl")
print("== mode 0") charger("conflits.tbl", 0)
print("== mode 1") charger("conflits.tbl", 1)
print("== mode 2") charger("conflits.tbl", 2)
print("== mode 3") charger("conflits.tbl", 3)
print("== mode 2.6 (arrondi a 3)") charger("conflits.tbl", 2.6)
print("== mode -1") charger("conflits.tbl", -1)

-- Against the raw-byte entries: refused under 0 and 2, replacing under 1 and 3.
for _, mode in ipairs({0, 1, 2, 3}) do
  print("== brut, mode " .. mode)
  local t = Table_ext_ins.new()
  t:ouvrir("conflits.tbl", mode)
end
-- Two files into one table: the second meets the first.
print("== deux fichiers")
local t = Table_ext_ins.new()
t:fermer()
t:ouvrir("conflits.tbl", 3)
t:ouvrir("conflits.tbl")
