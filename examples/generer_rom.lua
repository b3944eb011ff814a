-- Builds jeu.rom, the image of a small sample game, from the sources below and
-- the character table jeu.tbl. Nothing in it comes from a real game.
--
-- Map of the image (32 KiB, unused bytes 0xFF; the offsets are also set as
-- globals by tavrel.lua):
--
--   0x0000  16 bytes   header: "TAVREL-DEMO" and a version byte
--   0x0100  14 bytes   dialogue pointer table: 7 pointers of 2 bytes, least
--                      significant byte first; value = 0x9000 + offset of the
--                      string in the text area (the game sees 0x1000 at 0x9000)
--   0x0800  64 bytes   item names: 8 words of 8 one-byte units, padded with
--                      code 00 ("_")
--   0x1000  8 KiB      dialogue text area (0x1000-0x2FFF): the strings, each
--                      ended by FF; lines broken by FE; 2-byte control codes
--                      F0 01 (hero's name), F0 02 (amount of gold), F1 00
--                      (pause); E0 is a sound effect with no table entry
--   0x3000  1728 bytes font (0x3000-0x36BF): 96 tiles of 12x12 pixels, 1 bit
--                      per pixel, 18 bytes per tile (rows top to bottom, each
--                      row's 12 bits packed one after another, most
--                      significant bit first); tile N draws character code N
--                      of jeu.tbl; tiles 0x55-0x5F are blank
--   0x4000  2 KiB      area of a compressed data block (0x4000-0x47FF), all
--                      0x00 here; 2 KiB leaves room for a decoder that reads
--                      twice the unpacked size (up to 1 KiB unpacked)

local IMAGE = "jeu.rom"

-- ---- Character table: text -> code, read from jeu.tbl ----

local codes, plus_long = {}, 4
for b = 0, 255 do codes[string.format("<%02X>", b)] = string.char(b) end
for ligne in io.lines("jeu.tbl") do
  local cle, valeur = ligne:match("^([^=]*)=(.*)$")
  if cle and cle ~= "" and valeur ~= "" then
    valeur = valeur:gsub("\\n", "\n")
    local code = cle:gsub("%x%x", function(h) return string.char(tonumber(h, 16)) end)
    codes[valeur] = code
    if #valeur > plus_long then plus_long = #valeur end
  end
end

-- Longest match first, as the game's own tools did.
local function coder(texte)
  local morceaux, p = {}, 1
  while p <= #texte do
    local trouve = false
    for k = math.min(plus_long, #texte - p + 1), 1, -1 do
      local code = codes[texte:sub(p, p + k - 1)]
      if code then
        morceaux[#morceaux + 1] = code
        p = p + k
        trouve = true
        break
      end
    end
    if not trouve then error("caractère absent de jeu.tbl : " .. texte:sub(p, p)) end
  end
  return table.concat(morceaux)
end

-- ---- Sources of the game ----

-- The dialogue, in pointer order; the text area holds them in the order of
-- `rangement` (strings 3 and 4 are swapped there).
local dialogues = {
  "Welcome, <NOM>!\nThis is the village of Tavrel.",
  "The king awaits you\nin his castle.<PAUSE>\nHurry!",
  "You found <OR> gold coins.",
  "A dragon sleeps in the\nnorthern mountains.",
  "<E0>Roar!",
  "Thank you, <NOM>.\nThe kingdom is saved!",
  "Save your game?",
}
local rangement = { 1, 2, 4, 3, 5, 6, 7 }

local objets = { "Sword", "Shield", "Potion", "Key", "Map", "Lamp", "Ring", "Herb" }

-- 5x7 glyphs, one number per row, bit 4 the leftmost pixel.
local glyphes = {
  A = {14,17,17,31,17,17,17}, B = {30,17,17,30,17,17,30}, C = {14,17,16,16,16,17,14},
  D = {30,17,17,17,17,17,30}, E = {31,16,16,30,16,16,31}, F = {31,16,16,30,16,16,16},
  G = {14,17,16,23,17,17,15}, H = {17,17,17,31,17,17,17}, I = {14,4,4,4,4,4,14},
  J = {7,2,2,2,2,18,12},      K = {17,18,20,24,20,18,17}, L = {16,16,16,16,16,16,31},
  M = {17,27,21,21,17,17,17}, N = {17,17,25,21,19,17,17}, O = {14,17,17,17,17,17,14},
  P = {30,17,17,30,16,16,16}, Q = {14,17,17,17,21,18,13}, R = {30,17,17,30,20,18,17},
  S = {15,16,16,14,1,1,30},   T = {31,4,4,4,4,4,4},       U = {17,17,17,17,17,17,14},
  V = {17,17,17,17,17,10,4},  W = {17,17,17,21,21,21,10}, X = {17,17,10,4,10,17,17},
  Y = {17,17,17,10,4,4,4},    Z = {31,1,2,4,8,16,31},
  a = {0,0,14,1,15,17,15},    b = {16,16,22,25,17,17,30}, c = {0,0,14,16,16,17,14},
  d = {1,1,13,19,17,17,15},   e = {0,0,14,17,31,16,14},   f = {6,9,8,28,8,8,8},
  g = {0,15,17,17,15,1,14},   h = {16,16,22,25,17,17,17}, i = {4,0,12,4,4,4,14},
  j = {2,0,6,2,2,18,12},      k = {16,16,18,20,24,20,18}, l = {12,4,4,4,4,4,14},
  m = {0,0,26,21,21,17,17},   n = {0,0,22,25,17,17,17},   o = {0,0,14,17,17,17,14},
  p = {0,0,30,17,30,16,16},   q = {0,0,13,19,15,1,1},     r = {0,0,22,25,16,16,16},
  s = {0,0,14,16,14,1,30},    t = {8,8,28,8,8,9,6},       u = {0,0,17,17,17,19,13},
  v = {0,0,17,17,17,10,4},    w = {0,0,17,17,21,21,10},   x = {0,0,17,10,4,10,17},
  y = {0,0,17,17,15,1,14},    z = {0,0,31,2,4,8,31},
  ["0"] = {14,17,19,21,25,17,14}, ["1"] = {4,12,4,4,4,4,14}, ["2"] = {14,17,1,2,4,8,31},
  ["3"] = {31,2,4,2,1,17,14},     ["4"] = {2,6,10,18,31,2,2}, ["5"] = {31,16,30,1,1,17,14},
  ["6"] = {6,8,16,30,17,17,14},   ["7"] = {31,1,2,4,8,8,8},   ["8"] = {14,17,17,14,17,17,14},
  ["9"] = {14,17,17,15,1,2,12},
  ["_"] = {0,0,0,0,0,0,31}, [" "] = {0,0,0,0,0,0,0},    ["."] = {0,0,0,0,0,12,12},
  [","] = {0,0,0,0,12,4,8}, ["!"] = {4,4,4,4,4,0,4},    ["?"] = {14,17,1,2,4,0,4},
  ["'"] = {12,4,8,0,0,0,0}, ["-"] = {0,0,0,31,0,0,0},   [":"] = {0,12,12,0,12,12,0},
  ["é"] = {2,4,14,17,31,16,14}, ["è"] = {8,4,14,17,31,16,14}, ["ê"] = {4,10,14,17,31,16,14},
  ["à"] = {8,4,14,1,15,17,15},  ["â"] = {4,10,14,1,15,17,15}, ["ç"] = {0,14,16,16,17,14,4},
  ["ô"] = {4,10,14,17,17,17,14}, ["î"] = {4,10,0,12,4,4,14}, ["û"] = {4,10,17,17,17,19,13},
  ["ù"] = {8,4,17,17,17,19,13}, ["É"] = {2,4,31,16,30,16,31}, ["À"] = {8,4,14,17,31,17,17},
  ["ï"] = {10,0,12,4,4,4,14},   ["ë"] = {10,0,14,17,31,16,14},
}

-- ---- The image ----

local rom = {}
for i = 1, ROM_TAILLE do rom[i] = 0xFF end
local function poser(offset, octets)
  for i = 1, #octets do rom[offset + i] = octets:byte(i) end
end

poser(0x0000, "TAVREL-DEMO\0\0\0\0\1")

-- Dialogue and its pointers.
local texte, position = {}, 0
for _, n in ipairs(rangement) do
  local octets = coder(dialogues[n]) .. string.char(FIN_TEXTE)
  local valeur = ADRESSE_TEXTE + position
  poser(ROM_POINTEURS + ROM_TAILLE_PT * (n - 1), string.char(valeur % 256, math.floor(valeur / 256)))
  texte[#texte + 1] = octets
  position = position + #octets
end
poser(ROM_TEXTE, table.concat(texte))

-- Item names, padded to their fixed size.
for i, nom in ipairs(objets) do
  local octets = coder(nom)
  octets = octets .. string.rep(codes["_"], ROM_TAILLE_NOM - #octets)
  poser(ROM_NOMS + ROM_TAILLE_NOM * (i - 1), octets)
end

-- Font: each 5x7 glyph drawn twice as wide and stretched to 12 rows, in
-- columns 1 to 10 of its tile.
local caractere = {}
for texte_, code in pairs(codes) do
  if #code == 1 and not texte_:match("^<%x%x>$") then caractere[code:byte()] = texte_ end
end
for tuile = 0, ROM_NB_TUILES - 1 do
  local bits = {}
  for i = 0, 143 do bits[i] = 0 end
  local g = glyphes[caractere[tuile] or ""]
  if g then
    for y = 0, 11 do
      local ligne = g[math.floor(y * 7 / 12) + 1]
      for x = 0, 4 do
        if math.floor(ligne / 2 ^ (4 - x)) % 2 == 1 then
          bits[12 * y + 1 + 2 * x] = 1
          bits[12 * y + 2 + 2 * x] = 1
        end
      end
    end
  end
  local octets = {}
  for o = 0, ROM_TAILLE_TUILE - 1 do
    local v = 0
    for b = 0, 7 do v = v * 2 + bits[8 * o + b] end
    octets[#octets + 1] = string.char(v)
  end
  poser(ROM_POLICE + ROM_TAILLE_TUILE * tuile, table.concat(octets))
end

-- Compressed data area: reserved, empty.
poser(ROM_COMPRESSE, string.rep("\0", ROM_COMPRESSE_TAILLE))

local b = Buffer.new()
for i = 1, ROM_TAILLE do b:push(rom[i]) end
local f = Fichier.new()
f:open(IMAGE, "wb")
f:write(b)
f:close()
print(string.format("%s : %d octets, %d octets de texte, %d pointeurs, %d noms", IMAGE, b:size(),
  position, #dialogues, #objets))
