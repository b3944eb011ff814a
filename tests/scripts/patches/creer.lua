-- creer_patch: messages, patch bytes, and the patch applied back by patcher
local function ecrire(nom, contenu) local h = io.open(nom, "wb") h:write(contenu) h:close() end
local function lire(nom) local h = io.open(nom, "rb") local s = h:read("*a") h:close() return s end
local function hex(s) return (s:gsub(".", function(c) return string.format("%02X ", c:byte()) end)) end

local source = string.rep("\0", 32)
local modifie = "\0\0\0\0" .. string.rep("\255", 20) .. string.rep("\0", 6) .. "AB"
ecrire("source.bin", source)
ecrire("modifie.bin", modifie)
creer_patch("source.bin", "modifie.bin", "trad.ips")
print(hex(lire("trad.ips")))
ecrire("copie.bin", source)
patcher("copie.bin", "trad.ips")
print(lire("copie.bin") == modifie)

-- identical files
creer_patch("source.bin", "source.bin", "vide.ips")
print(hex(lire("vide.ips")))

-- files that cannot be opened: the message, and no completion line
creer_patch("absent.bin", "modifie.bin", "x.ips")
creer_patch("source.bin", "absent.bin", "x.ips")
creer_patch("source.bin", "modifie.bin", "pas/de/dossier.ips")
print(io.open("x.ips", "rb"))

-- arguments
print(pcall(creer_patch, "source.bin", "modifie.bin"))
print(pcall(creer_patch, "source.bin", {}, "x.ips"))
creer_patch(1, 2, 3)

-- a shorter modified file: its length after the trailer
ecrire("court.bin", "\0\0AB")
creer_patch("source.bin", "court.bin", "court.ips")
print(hex(lire("court.ips")))
ecrire("copie.bin", source)
patcher("copie.bin", "court.ips")
print(lire("copie.bin") == "\0\0AB")

-- differences past 16 MiB: refused, and an older patch of that name left as it was
ecrire("grand.ips", "PATCHEOF")
local grand = string.rep("\0", 16777226)
ecrire("grand.bin", grand)
ecrire("grand_mod.bin", grand:sub(1, 16777217) .. "\1" .. grand:sub(16777219))
creer_patch("grand.bin", "grand_mod.bin", "grand.ips")
print(lire("grand.ips"))
os.remove("grand.bin") os.remove("grand_mod.bin")
