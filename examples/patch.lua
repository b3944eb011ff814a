-- The translation as an IPS patch, and the patch applied to a fresh copy of
-- the original image (jeu_patche.rom), which must then equal jeu_fr.rom.
creer_patch("jeu.rom", "jeu_fr.rom", "jeu_fr.ips")

local f = Fichier.new()
f:open("jeu.rom", "rb")
local image = Buffer.new()
f:read(image, ROM_TAILLE)
f:open("jeu_patche.rom", "wb")
f:write(image)
f:close()

patcher("jeu_patche.rom", "jeu_fr.ips")
