-- The optimisers given a character table, as a path or as an object: pairs
-- and strings of its units (é and "qu" whole; the tags left out). A table
-- that cannot be opened is a failure: nothing is chosen, status 1.
optimiser_dte("texte.txt", "paires.txt", 4, "jeu.tbl")
io.write(io.open("paires.txt", "rb"):read("*a"))
local t = Table_ext_ins.new()
t:ouvrir("jeu.tbl")
optimiser_dte("texte.txt", "paires_objet.txt", 4, t)
print(io.open("paires_objet.txt", "rb"):read("*a") == io.open("paires.txt", "rb"):read("*a"))
optimiser_mte("texte.txt", "chaines.txt", 4, 8, 100, 1, t)
optimiser_mte("texte.txt", "chaines_absent.txt", 4, 8, 100, 1, "absente.tbl")
optimiser_dte("texte.txt", "paires_absent.txt", 4, "absente.tbl")
print(io.open("paires_absent.txt", "rb") == nil, io.open("chaines_absent.txt", "rb") == nil)
print(pcall(optimiser_dte, "texte.txt", "x.txt", 4, Buffer.new()))
