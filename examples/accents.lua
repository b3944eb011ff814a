-- The translator's work on the font: police.bmp, which tessil extracted from
-- the image, gets the accented letters that the French text needs, drawn in
-- the tiles of their codes; the result is police_fr.bmp. (An image editor does
-- the same by hand.)
dofile("glyphes.lua")

local bmp = lire("police.bmp")

local function u32(o)
  local a, b, c, d = bmp:byte(o + 1, o + 4)
  return a + 256 * (b + 256 * (c + 256 * d))
end
local debut, largeur, hauteur = u32(10), u32(18), u32(22)
if hauteur >= 2 ^ 31 then hauteur = hauteur - 2 ^ 32 end
local pas = math.floor((largeur + 31) / 32) * 4
local colonnes = math.floor(largeur / 12)

-- Pixel rows as tables of bytes, so that single bits can be set.
local octets = {}
for i = 1, #bmp do octets[i] = bmp:byte(i) end
local function encrer(x, y)
  local ligne = hauteur > 0 and (hauteur - 1 - y) or y  -- bottom-up unless the height is negative
  local i = debut + ligne * pas + math.floor(x / 8) + 1
  local bit = 2 ^ (7 - x % 8)
  if math.floor(octets[i] / bit) % 2 == 0 then octets[i] = octets[i] + bit end
end

local codes = codes_table("jeu.tbl")
local dessines = 0
for lettre, g in pairs(accents) do
  local code = codes[lettre]
  local x0, y0 = 12 * (code % colonnes), 12 * math.floor(code / colonnes)
  local pixels = pixels_glyphe(g)
  for y = 0, 11 do
    for x = 0, 11 do
      if pixels[12 * y + x] == 1 then encrer(x0 + x, y0 + y) end
    end
  end
  dessines = dessines + 1
end

local s = {}
for i = 1, #octets do s[i] = string.char(octets[i]) end
local f = io.open("police_fr.bmp", "wb")
f:write(table.concat(s))
f:close()
print(string.format("police_fr.bmp : %d lettres accentuées dessinées", dessines))
