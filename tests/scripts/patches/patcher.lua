-- patcher: messages of a good patch, of damaged ones, and of a record beyond the end
local function ecrire(nom, contenu) local h = io.open(nom, "wb") h:write(contenu) h:close() end
local function lire(nom) local h = io.open(nom, "rb") local s = h:read("*a") h:close() return s end

ecrire("rom.bin", "0123456789")
-- a literal record, an RLE record, and one growing the file at its end
ecrire("bon.ips", "PATCH\0\0\2\0\2ab\0\0\5\0\0\0\3z\0\0\10\0\3XYZEOF")
patcher("rom.bin", "bon.ips")
print(lire("rom.bin"))

ecrire("rom.bin", "0123456789")
ecrire("entete.ips", "PATCX\0\0\0\0\1aEOF")
patcher("rom.bin", "entete.ips")
-- a damaged patch changes nothing, not even the records before the damage:
-- the trailer is missing
ecrire("sans_fin.ips", "PATCH\0\0\0\0\1a")
patcher("rom.bin", "sans_fin.ips")
-- a block cut short
ecrire("coupe.ips", "PATCH\0\0\1\0\1b\0\0\4\0\9cde")
patcher("rom.bin", "coupe.ips")
print(lire("rom.bin"))

-- as other patchers write them: a record past the end grows the file with
-- zeros up to it, and a length after the trailer cuts the file
ecrire("loin.ips", "PATCH\0\0\2\0\1c\0\0\14\0\1dEOF")
patcher("rom.bin", "loin.ips")
print((lire("rom.bin"):gsub("%z", ".")))
ecrire("court.ips", "PATCH\0\0\0\0\1xEOF\0\0\4")
patcher("rom.bin", "court.ips")
print(lire("rom.bin"))
-- a length beyond the file, or stray bytes after the trailer: refused
ecrire("long.ips", "PATCH\0\0\0\0\1yEOF\0\0\5")
patcher("rom.bin", "long.ips")
ecrire("reste.ips", "PATCH\0\0\0\0\1yEOF\0\0")
patcher("rom.bin", "reste.ips")
print(lire("rom.bin"))

patcher("absent.bin", "bon.ips")
patcher("rom.bin", "absent.ips")
print(pcall(patcher, "rom.bin"))
