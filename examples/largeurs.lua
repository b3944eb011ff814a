-- The formatter's table of the sample game (jeu.fmt), written from the font
-- (BMP, by default police_fr.bmp, the font with the accented letters) and
-- the character table jeu.tbl. The game draws its font proportionally: a
-- character is as wide as its glyph, from its first to its last column of
-- ink, plus one column between characters; the space is 4 pixels; control
-- codes draw nothing. The raw-byte tags that the texts (TEXTES) use are
-- control codes too.
dofile("glyphes.lua")
BMP    = BMP    or "police_fr.bmp"
TABLE  = TABLE  or "jeu.fmt"
TEXTES = TEXTES or { "texte_fr.txt" }

local ESPACE = 4
local bmp = lire_bmp(BMP)

local function largeur_glyphe(code)
  local x0, y0 = origine_tuile(bmp, code)
  local premiere, derniere
  for x = 0, 11 do
    for y = 0, 11 do
      if encre_bmp(bmp, x0 + x, y0 + y) then
        premiere = premiere or x
        derniere = x
        break
      end
    end
  end
  return premiere and derniere - premiere + 2
end

local lignes = {}
local function entree(cle, valeur) lignes[#lignes + 1] = cle .. "=" .. valeur end

-- jeu.tbl in its own order; the keys keep their backslash-n as written.
for ligne in io.lines("jeu.tbl") do
  local code, texte = ligne:match("^(%x+)=(.+)$")
  -- A control code with parameters ("$F3=<COULEUR>,1") draws nothing; its
  -- parameters are raw-byte tags of the texts.
  local controle = ligne:match("^%$%x+=(.+),%d+$")
  if controle then entree(controle, 0) end
  if code then
    local octet = #code == 2 and tonumber(code, 16)
    if octet == SAUT_LIGNE then
      entree(texte, "LINEBREAK")
    elseif octet == NOUVELLE_BOITE then
      entree(texte, "NEW_DEFAUT")
    elseif octet == FIN_TEXTE then
      entree(texte, "FIN")
    elseif texte == " " then
      entree(texte, ESPACE)
    elseif texte:sub(1, 1) == "<" or not octet then
      entree(texte, 0)
    else
      local l = largeur_glyphe(octet)
      if not l then error(string.format("Le caractère %s (code %02X) n'a pas de glyphe dans %s", texte, octet, BMP)) end
      entree(texte, l)
    end
  end
end

-- The raw-byte tags of the texts, in byte order.
local bruts = {}
for _, nom in ipairs(TEXTES) do
  for h in lire(nom):gmatch("<(%x%x)>") do bruts[tonumber(h, 16)] = true end
end
for b = 0, 255 do
  if bruts[b] then entree(string.format("<%02X>", b), 0) end
end

local f = io.open(TABLE, "wb")
f:write(table.concat(lignes, "\n"), "\n")
f:close()
print(string.format("%s : %d entrées, largeurs de la police %s", TABLE, #lignes, BMP))
