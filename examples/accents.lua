-- The translator's work on the font: police.bmp, which tessil extracted from
-- the image, gets the accented letters that the French text needs, drawn in
-- the tiles of their codes; the result is police_fr.bmp. (An image editor does
-- the same by hand.)
dofile("glyphes.lua")

local bmp = lire_bmp("police.bmp")
local octets = bmp.octets
local function encrer(x, y)
  local i, bit = pixel_bmp(bmp, x, y)
  if math.floor(octets[i] / bit) % 2 == 0 then octets[i] = octets[i] + bit end
end

local codes = codes_table("jeu.tbl")
local dessines = 0
for lettre, g in pairs(accents) do
  local code = codes[lettre]
  local x0, y0 = origine_tuile(bmp, code)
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
