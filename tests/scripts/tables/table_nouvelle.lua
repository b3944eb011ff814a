-- A new table lists the 256 raw-byte entries; once closed and loaded again it
-- holds only what the file gives, so <0A> meets no built-in entry.
local t = Table_ext_ins.new()
t:afficher()
t:fermer()
t:ouvrir("petite.tbl")
t:afficher()
t = nil
collectgarbage()
print("fin")
