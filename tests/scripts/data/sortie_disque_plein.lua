-- Bytes held for a full disk (/dev/full): a tool refuses to start on them,
-- an open elsewhere leaves the loss to the file's own next call, and the
-- exit, os.exit included, reports what it could not write and fails.
local f = Fichier.new()
f:open("/dev/full", "wb")
f:put(1)
print(pcall(creer_patch, "absent_a.bin", "absent_b.bin", "p.ips"))
f:put(2)
local h = io.open("x.txt", "wb") h:write("x") h:close()
print(pcall(f.put, f, 3))
f:put(4)
local o = Output.new("Fichier", "sortie.txt", "w")
o:print("gardé")
os.exit(0)
