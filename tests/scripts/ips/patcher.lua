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
-- the trailer is missing: the record before stays applied
ecrire("sans_fin.ips", "PATCH\0\0\0\0\1a")
patcher("rom.bin", "sans_fin.ips")
-- a block cut short: nothing of it is written
ecrire("coupe.ips", "PATCH\0\0\1\0\1b\0\0\4\0\9cde")
patcher("rom.bin", "coupe.ips")
print(lire("rom.bin"))

-- a record beyond the end: a script error, the records before applied
ecrire("loin.ips", "PATCH\0\0\2\0\1c\0\0\11\0\1dEOF")
print(pcall(patcher, "rom.bin", "loin.ips"))
print(lire("rom.bin"))

patcher("absent.bin", "bon.ips")
patcher("rom.bin", "absent.ips")
print(pcall(patcher, "rom.bin"))
