-- A game nobody documented: its text found from one word of its first
-- screen, a table completed from the match, its pointer table found from the
-- offsets of the strings that follow, and the text extracted with what was
-- found.
-- The helpers are beside the recipe; its files go to a folder of its own.
dofile((arg[0]:match("^.*/") or "") .. "commun.lua")
local ROM, FIN, TBL = dossier_de_travail("inconnu.rom", "fin.tbl", "inconnu.tbl")

-- The image, as the game's makers left it: a 16-byte header, a table of
-- four 2-byte pointers (little-endian, the bank seen at $8000 behind the
-- header, so a value is its offset plus $7FF0), then the strings. Capitals
-- are 0x80.., small letters 0x9A.., the space 0x00, the end of a string 0xFF.
local function encoder(texte)
  return (texte:gsub(".", function(c)
    if c:match("%u") then return string.char(0x80 + c:byte() - 65) end
    if c:match("%l") then return string.char(0x9A + c:byte() - 97) end
    return "\0"
  end)) .. "\255"
end
local chaines = {"Bonjour voyageur", "Merci beaucoup", "Au revoir", "Bonne route"}
local taille = 0x20
for _, texte in ipairs(chaines) do taille = taille + #texte + 1 end
local image = nouvelle_image(taille)
image.placer(0, "NES\26")
local position = 0x20
for i, texte in ipairs(chaines) do
  local valeur = position + 0x7FF0
  image.placer(0x10 + 2 * (i - 1), string.char(valeur % 256, math.floor(valeur / 256)))
  image.placer(position, encoder(texte))
  position = position + #texte + 1
end
image.ecrire(ROM)

-- 1. The first screen says "Bonjour voyageur": where, and in which codes?
local trouve = chercher_relatif(ROM, "Bonjour voyageur")
local debut = trouve[1].offset

-- 2. A table of the letters, the space and the end code the text shows
-- around them, written out for the rest of the work.
local tbl = Table_ext_ins.new()
tbl:completer(trouve[1])
ecrire_fichier(FIN, "00= \nFF=<FIN>\\n\n")
tbl:ouvrir(FIN)
tbl:ecrire(TBL)

-- 3. With the letters known, the text from there on reads as strings that
-- each end in the byte 0xFF: where each begins, and the pointers to them.
local octets = lire_fichier(ROM)
local chaines_trouvees = {debut}
for i = debut + 1, #octets - 1 do
  if octets:byte(i) == 0xFF then chaines_trouvees[#chaines_trouvees + 1] = i end
end
local pointeurs = chercher_pointeurs(ROM, chaines_trouvees, 2, "X+$7FF0", {zone = {0x10, #octets}})
local suite = pointeurs.suites[1]

-- 4. The whole text, from the table of pointers found.
local rom = Fichier.new()
rom:open(ROM, "rb")
local pt = Table_pointeurs.new(2)
pt:charger(rom, suite.offset, suite.nombre, 2)
pt:inverser()
pt:calculer(string.format("X-$7FF0-%d", debut))
local lue = Table_ext_ins.new()
lue:ouvrir(TBL)
extraire_vers_console(charger_bloc(rom, debut, #octets - debut), lue, pt)
rom:close()
