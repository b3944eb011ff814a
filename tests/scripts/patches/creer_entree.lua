-- A patch named like one of its inputs, under any name, is refused before
-- anything is written; the inputs stay as they were.
local function ecrire(nom, s) local h = io.open(nom, "wb") h:write(s) h:close() end
local function lire(nom) local h = io.open(nom, "rb") local s = h:read("*a") h:close() return s end
ecrire("source.bin", "ABCD")
ecrire("modifie.bin", "ABXD")
os.execute("ln -s source.bin lien.bin && ln modifie.bin dur.bin")
for _, patch in ipairs({"source.bin", "./modifie.bin", "lien.bin", "dur.bin"}) do
  creer_patch("source.bin", "modifie.bin", patch)
end
os.execute("cp source.bin s.bps && cp modifie.bin m.bps")
creer_patch("s.bps", "m.bps", "s.bps")
creer_patch("s.bps", "m.bps", "m.bps")
print(lire("source.bin"), lire("modifie.bin"), lire("s.bps"), lire("m.bps"))
