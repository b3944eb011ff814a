-- The translation as an IPS patch and as a BPS patch, each applied to a
-- fresh copy of the original image (jeu_patche.rom, jeu_patche_bps.rom),
-- which must then equal jeu_fr.rom.
local function copie_originale(nom)
  local f = Fichier.new()
  f:open("jeu.rom", "rb")
  local image = Buffer.new()
  f:read(image, ROM_TAILLE)
  f:open(nom, "wb")
  f:write(image)
  f:close()
end

creer_patch("jeu.rom", "jeu_fr.rom", "jeu_fr.ips")
copie_originale("jeu_patche.rom")
patcher("jeu_patche.rom", "jeu_fr.ips")

creer_patch("jeu.rom", "jeu_fr.rom", "jeu_fr.bps")
copie_originale("jeu_patche_bps.rom")
patcher("jeu_patche_bps.rom", "jeu_fr.bps")
