-- Shows a few tiles of the font of an image (ROM) as text, side by side.
ROM = ROM or "jeu_fr.rom"
local lettres = { "é", "è", "à", "ç", "É" }

dofile("glyphes.lua")
local codes = codes_table("jeu.tbl")
local rom = Fichier.new()
rom:open(ROM, "rb")
local lignes = {}
for y = 0, 11 do lignes[y] = {} end
for _, lettre in ipairs(lettres) do
  local tuile = Buffer.new()
  rom:seek(ROM_POLICE + ROM_TAILLE_TUILE * codes[lettre], 0)
  rom:read(tuile, ROM_TAILLE_TUILE)
  for y = 0, 11 do
    local t = {}
    for x = 0, 11 do
      local bit = 12 * y + x
      local octet = tuile:index(math.floor(bit / 8))
      t[#t + 1] = andB(shift_r(octet, 7 - bit % 8), 1) == 1 and "#" or "."
    end
    table.insert(lignes[y], table.concat(t))
  end
end
rom:close()
print(ROM .. " : " .. table.concat(lettres, "            "))
for y = 0, 11 do print(table.concat(lignes[y], "  ")) end
