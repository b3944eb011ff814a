-- The glyphs of the sample game's font, and how a glyph fills a 12x12 tile.
-- generer_rom.lua draws the English font with `glyphes`; accents.lua, the
-- translator's work on the extracted bitmap, draws the letters of `accents`.

-- 5x7 glyphs, one number per row, bit 4 the leftmost pixel.
glyphes = {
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
}

-- The accented letters that the French text needs and the English font lacks.
accents = {
  ["é"] = {2,4,14,17,31,16,14}, ["è"] = {8,4,14,17,31,16,14}, ["ê"] = {4,10,14,17,31,16,14},
  ["à"] = {8,4,14,1,15,17,15},  ["â"] = {4,10,14,1,15,17,15}, ["ç"] = {0,14,16,16,17,14,4},
  ["ô"] = {4,10,14,17,17,17,14}, ["î"] = {4,10,0,12,4,4,14}, ["û"] = {4,10,17,17,17,19,13},
  ["ù"] = {8,4,17,17,17,19,13}, ["É"] = {2,4,31,16,30,16,31}, ["À"] = {8,4,14,17,31,17,17},
  ["ï"] = {10,0,12,4,4,4,14},   ["ë"] = {10,0,14,17,31,16,14},
}

-- The 144 pixels of a glyph in its tile (pixels[12 * y + x], 1 for ink): the
-- 5x7 glyph drawn twice as wide and stretched to 12 rows, in columns 1 to 10.
function pixels_glyphe(g)
  local pixels = {}
  for i = 0, 143 do pixels[i] = 0 end
  for y = 0, 11 do
    local ligne = g[math.floor(y * 7 / 12) + 1]
    for x = 0, 4 do
      if math.floor(ligne / 2 ^ (4 - x)) % 2 == 1 then
        pixels[12 * y + 1 + 2 * x] = 1
        pixels[12 * y + 2 + 2 * x] = 1
      end
    end
  end
  return pixels
end

-- The one-byte code of each character of a table file (jeu.tbl), by text.
function codes_table(nom)
  local codes = {}
  for ligne in io.lines(nom) do
    local cle, valeur = ligne:match("^(%x%x)=(.+)$")
    if cle then codes[valeur] = tonumber(cle, 16) end
  end
  return codes
end

-- A font bitmap as tessil writes it (police.bmp): its bytes as numbers, where
-- its pixel rows start, its size, the bytes per row and the tiles per row.
function lire_bmp(nom)
  local f = io.open(nom, "rb")
  local s = f:read("*a")
  f:close()
  local function u32(o)
    local a, b, c, d = s:byte(o + 1, o + 4)
    return a + 256 * (b + 256 * (c + 256 * d))
  end
  local bmp = { octets = {}, debut = u32(10), largeur = u32(18), hauteur = u32(22) }
  for i = 1, #s do bmp.octets[i] = s:byte(i) end
  if bmp.hauteur >= 2 ^ 31 then bmp.hauteur = bmp.hauteur - 2 ^ 32 end
  bmp.pas = math.floor((bmp.largeur + 31) / 32) * 4
  bmp.colonnes = math.floor(bmp.largeur / 12)
  return bmp
end

-- The byte (an index of bmp.octets) and the bit value of the pixel (x, y).
function pixel_bmp(bmp, x, y)
  local ligne = bmp.hauteur > 0 and (bmp.hauteur - 1 - y) or y  -- bottom-up unless the height is negative
  return bmp.debut + ligne * bmp.pas + math.floor(x / 8) + 1, 2 ^ (7 - x % 8)
end

function encre_bmp(bmp, x, y)
  local i, bit = pixel_bmp(bmp, x, y)
  return math.floor(bmp.octets[i] / bit) % 2 == 1
end

-- The top left pixel of the tile of a code.
function origine_tuile(bmp, code)
  return 12 * (code % bmp.colonnes), 12 * math.floor(code / bmp.colonnes)
end
