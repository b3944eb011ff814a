-- BPS patches: created for a name ending in .bps, applied, and refused with
-- the file untouched when the file is not the source or the patch is damaged
local function ecrire(nom, contenu) local h = io.open(nom, "wb") h:write(contenu) h:close() end
local function lire(nom) local h = io.open(nom, "rb") local s = h:read("*a") h:close() return s end

local source = "Bonjour\0Au revoir\0Merci\0"
local modifie = "Bonjour !\0Au revoir !\0Merci !\0"
ecrire("source.bin", source)
ecrire("modifie.bin", modifie)
creer_patch("source.bin", "modifie.bin", "trad.BPS")
print(lire("trad.BPS"):sub(1, 4))
ecrire("copie.bin", source)
patcher("copie.bin", "trad.BPS")
print(lire("copie.bin") == modifie)

-- applied again: the file is no longer the source
patcher("copie.bin", "trad.BPS")
print(lire("copie.bin") == modifie)

-- damaged, cut
local p = lire("trad.BPS")
ecrire("abime.bps", p:sub(1, 10) .. string.char((p:byte(11) + 1) % 256) .. p:sub(12))
ecrire("coupe.bps", p:sub(1, #p - 1))
ecrire("copie.bin", source)
patcher("copie.bin", "abime.bps")
patcher("copie.bin", "coupe.bps")
print(lire("copie.bin") == source)

-- a patch of another patcher, with metadata: two bytes of the source, then "Z!"
ecrire("petit.bin", "abc")
patcher("petit.bin", "meta.bps")
print(lire("petit.bin"))
