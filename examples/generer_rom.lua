-- Builds jeu.rom, the image of a small sample game, from the sources below and
-- the character table jeu.tbl. Nothing in it comes from a real game.
--
-- Map of the image (32 KiB; the offsets are also set as globals by
-- tavrel.lua). The game sees the image at 0x8000-0xFFFF: the address of an
-- offset is 0x8000 + the offset. Every byte that the map gives nothing else
-- belongs to the game's code (here stand-in bytes of a fixed sequence), but
-- for the padding at the end:
--
--   0x0000  16 bytes   header: "TAVREL-DEMO" and a version byte
--   0x0100  14 bytes   dialogue pointer table: 7 pointers of 2 bytes, least
--                      significant byte first; value = the game's address of
--                      the string (0x9000 for offset 0x1000)
--   0x0800  64 bytes   item names: 8 words of 8 one-byte units, padded with
--                      code 00 ("_")
--   0x0C00  64 bytes   the DTE dictionary of the dialogue: the codes 80-9F
--                      each stand for two codes, which may be dictionary
--                      codes themselves (entry i, 2 bytes, for code 80 + i)
--   0x1000  192 bytes  dialogue text block (0x1000-0x10BF, then code): the
--                      strings back to back, each ended by FF, and FF up to
--                      the block's end; lines broken by FE; 2-byte control codes
--                      F0 01 (hero's name), F0 02 (amount of gold), F1 00
--                      (pause); F2 opens a new text box; F3 sets the
--                      colour of the next letters from the byte after it;
--                      E0 is a sound effect with no table entry; the
--                      letters are compressed with the dictionary
--   0x3000  1728 bytes font (0x3000-0x36BF): 96 tiles of 12x12 pixels, 1 bit
--                      per pixel, 18 bytes per tile (rows top to bottom, each
--                      row's 12 bits packed one after another, most
--                      significant bit first); tile N draws character code N
--                      of jeu.tbl; the tiles of the accented letters
--                      (0x47-0x54) and 0x55-0x5F are blank
--   0x4000  2 KiB      the title menu, compressed with sompak's scheme
--                      (0x4000-0x47FF). Unpacked it is MENU_TAILLE (256)
--                      bytes: the number of entries, one 1-byte offset per
--                      entry (from the start of the block), the entries each
--                      ended by FF, then 00 up to the size. The decoder reads
--                      twice the unpacked size, which the area leaves room for.
--   0x7800  2 KiB      free: FF up to the end of the image (0x7800-0x7FFF)

local IMAGE = "jeu.rom"

-- ---- Character table: text -> code, read from jeu.tbl ----

local codes, parametres, plus_long = {}, {}, 4
for b = 0, 255 do codes[string.format("<%02X>", b)] = string.char(b) end
for ligne in io.lines("jeu.tbl") do
  local cle, valeur = ligne:match("^([^=]*)=(.*)$")
  -- "$F3=<COULEUR>,1": a control code followed by one parameter byte.
  local n
  if cle and cle:sub(1, 1) == "$" then
    cle = cle:sub(2)
    valeur, n = valeur:match("^(.*),(%d+)$")
  end
  if cle and cle ~= "" and valeur ~= "" then
    valeur = valeur:gsub("\\n", "\n")
    local code = cle:gsub("%x%x", function(h) return string.char(tonumber(h, 16)) end)
    codes[valeur] = code
    parametres[code] = tonumber(n)
    if #valeur > plus_long then plus_long = #valeur end
  end
end

-- Longest match first, as the game's own tools did. The codes one by one;
-- lettres[i] is true for the codes of letters, which the dictionary may
-- pair (not the control codes, nor their parameter bytes).
local function unites(texte)
  local morceaux, lettres, p, apres = {}, {}, 1, 0
  while p <= #texte do
    local trouve = false
    for k = math.min(plus_long, #texte - p + 1), 1, -1 do
      local code = codes[texte:sub(p, p + k - 1)]
      if code then
        morceaux[#morceaux + 1] = code
        lettres[#morceaux] = apres == 0 and #code == 1 and code:byte() < 0x80
        apres = parametres[code] or math.max(apres - 1, 0)
        p = p + k
        trouve = true
        break
      end
    end
    if not trouve then error("caractère absent de jeu.tbl : " .. texte:sub(p, p)) end
  end
  return morceaux, lettres
end

local function coder(texte) return table.concat((unites(texte))) end

-- The dictionary, as the game's tools made it: DICO_ENTREES times, the pair
-- of adjacent letters or dictionary codes met most often (the lowest codes
-- first among equals) becomes the next code, in every string, from left to
-- right. A pair may hold codes made before: the dictionary is recursive.
local function compresser(chaines)
  local dico = {}
  for n = 0, DICO_ENTREES - 1 do
    local compte, meilleure, max = {}, nil, 1
    for _, c in ipairs(chaines) do
      for i = 1, #c.morceaux - 1 do
        if c.lettres[i] and c.lettres[i + 1] then
          local paire = c.morceaux[i] .. c.morceaux[i + 1]
          compte[paire] = (compte[paire] or 0) + 1
          if compte[paire] > max or (compte[paire] == max and meilleure and paire < meilleure) then
            meilleure, max = paire, compte[paire]
          end
        end
      end
    end
    if not meilleure then break end
    local code = string.char(tonumber(DICO_PREMIER, 16) + n)
    dico[#dico + 1] = meilleure
    for _, c in ipairs(chaines) do
      local morceaux, lettres, i = {}, {}, 1
      while i <= #c.morceaux do
        if c.lettres[i] and c.lettres[i + 1] and c.morceaux[i] .. c.morceaux[i + 1] == meilleure then
          morceaux[#morceaux + 1], lettres[#morceaux + 1] = code, true
          i = i + 2
        else
          morceaux[#morceaux + 1], lettres[#morceaux + 1] = c.morceaux[i], c.lettres[i]
          i = i + 1
        end
      end
      c.morceaux, c.lettres = morceaux, lettres
    end
  end
  return dico
end

-- ---- Sources of the game ----

-- The dialogue, in pointer order; the text area holds them in the order of
-- `rangement` (strings 3 and 4 are swapped there).
-- Each line fits the game's boxes (BOITE_LARGEUR pixels of the font's
-- widths, BOITE_LIGNES lines; <BOITE> opens the next box).
local dialogues = {
  "Welcome, <NOM>!\nThis village is\ncalled <COULEUR><02>Tavrel<COULEUR><00>.",
  "The king awaits\nyou in his\ncastle.<PAUSE><BOITE>\nHurry!",
  "You found <OR>\ngold coins and\na Potion.",
  "A dragon\nsleeps in the\nnorthern hills.<BOITE>\nOnly the king's\nSword can\nslay it.",
  "<E0>Roar!",
  "Thank you, <NOM>.<BOITE>\nThe kingdom is\nsaved! Keep the\nRing.",
  "Save your\ngame?",
}
local rangement = { 1, 2, 4, 3, 5, 6, 7 }

local objets = { "Sword", "Shield", "Potion", "Key", "Map", "Lamp", "Ring", "Herb" }

-- The title menu, kept compressed in the image.
local menu = { "New game", "Continue", "Options", "Sound", "Quit" }

dofile("glyphes.lua")

-- ---- The image ----

-- The game's code, up to the free padding: the same bytes on every build.
local rom, x = {}, 1
for i = 1, ROM_TAILLE do
  x = (x * 75 + 74) % 65537
  rom[i] = i <= ROM_LIBRE and x % 256 or 0xFF
end
local function poser(offset, octets)
  for i = 1, #octets do rom[offset + i] = octets:byte(i) end
end

poser(0x0000, "TAVREL-DEMO\0\0\0\0\1")

-- Dialogue and its pointers, compressed with the dictionary.
local chaines = {}
for n, d in ipairs(dialogues) do
  local morceaux, lettres = unites(d)
  chaines[n] = { morceaux = morceaux, lettres = lettres }
end
local dico = compresser(chaines)
for i = #dico + 1, DICO_ENTREES do dico[i] = "\0\0" end
poser(ROM_DICO, table.concat(dico))
local texte, position = {}, 0
for _, n in ipairs(rangement) do
  local octets = table.concat(chaines[n].morceaux) .. string.char(FIN_TEXTE)
  local valeur = ADRESSE_IMAGE + ROM_TEXTE + position
  poser(ROM_POINTEURS + ROM_TAILLE_PT * (n - 1), string.char(valeur % 256, math.floor(valeur / 256)))
  texte[#texte + 1] = octets
  position = position + #octets
end
if position > ROM_TEXTE_TAILLE then
  error(string.format("Le texte (%d octets) dépasse son bloc (%d octets)", position, ROM_TEXTE_TAILLE))
end
poser(ROM_TEXTE, table.concat(texte) .. string.rep(string.char(FIN_TEXTE), ROM_TEXTE_TAILLE - position))

-- Item names, padded to their fixed size.
for i, nom in ipairs(objets) do
  local octets = coder(nom)
  octets = octets .. string.rep(codes["_"], ROM_TAILLE_NOM - #octets)
  poser(ROM_NOMS + ROM_TAILLE_NOM * (i - 1), octets)
end

-- Font: one tile per one-byte code. The English game has no accented
-- letters: their tiles stay blank until the translator draws them.
local caractere = {}
for texte_, code in pairs(codes) do
  if #code == 1 and not texte_:match("^<%x%x>$") then caractere[code:byte()] = texte_ end
end
for tuile = 0, ROM_NB_TUILES - 1 do
  local g = glyphes[caractere[tuile] or ""]
  local bits = g and pixels_glyphe(g) or {}
  local octets = {}
  for o = 0, ROM_TAILLE_TUILE - 1 do
    local v = 0
    for b = 0, 7 do v = v * 2 + (bits[8 * o + b] or 0) end
    octets[#octets + 1] = string.char(v)
  end
  poser(ROM_POLICE + ROM_TAILLE_TUILE * tuile, table.concat(octets))
end

-- The menu block, in the game's source form (menu_source.bin). The image
-- holds it compressed: run.sh packs it into ROM_COMPRESSE with sompak.
local entrees = {}
local depart = 1 + #menu
local octets_menu = { string.char(#menu) }
for i, entree in ipairs(menu) do
  entrees[i] = coder(entree) .. string.char(FIN_TEXTE)
end
local decalage = depart
for i = 1, #menu do
  octets_menu[#octets_menu + 1] = string.char(decalage)
  decalage = decalage + #entrees[i]
end
local bloc = table.concat(octets_menu) .. table.concat(entrees)
bloc = bloc .. string.rep("\0", MENU_TAILLE - #bloc)
local source = io.open("menu_source.bin", "wb")
source:write(bloc)
source:close()
poser(ROM_COMPRESSE, string.rep("\0", ROM_COMPRESSE_TAILLE))

local b = Buffer.new()
for i = 1, ROM_TAILLE do b:push(rom[i]) end
local f = Fichier.new()
f:open(IMAGE, "wb")
f:write(b)
f:close()
print(string.format("%s : %d octets, %d octets de texte, %d pointeurs, %d noms", IMAGE, b:size(),
  position, #dialogues, #objets))
