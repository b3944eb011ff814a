-- Startup script: tavrel runs it before every script of the sample translation.
-- The map of the sample game image; generer_rom.lua describes each area.
ROM_TAILLE       = 0x8000  -- 32 KiB

ADRESSE_IMAGE    = 0x8000  -- the game sees the image at 0x8000-0xFFFF

ROM_POINTEURS    = 0x0100  -- dialogue pointers, 2 bytes each, least significant first
ROM_NB_POINTEURS = 7
ROM_TAILLE_PT    = 2

ROM_DICO         = 0x0C00  -- the DTE dictionary of the dialogue: 32 entries of 2 bytes
DICO_PREMIER     = "80"    -- entry i stands for the code 0x80 + i
DICO_ENTREES     = 32
DICO_TAILLE      = 2

ROM_NOMS         = 0x0800  -- item names: 8 words of 8 one-byte units
ROM_NB_NOMS      = 8
ROM_TAILLE_NOM   = 8

ROM_TEXTE        = 0x1000  -- the dialogue's block, up to 0x10BF; the game's code follows it
ROM_TEXTE_TAILLE = 0x00C0
FIN_TEXTE        = 0xFF    -- the end code of every string
SAUT_LIGNE       = 0xFE    -- line break
NOUVELLE_BOITE   = 0xF2    -- the next line opens a new text box
COULEUR          = 0xF3    -- the colour of the next letters: one parameter byte

-- The game's text boxes: 12 glyph cells wide, 3 lines high. The font is
-- drawn proportionally (jeu.fmt holds the width of each character).
BOITE_LARGEUR    = 144     -- pixels
BOITE_LIGNES     = 3

ROM_POLICE       = 0x3000  -- font: 96 tiles of 12x12 pixels, 1 bit per pixel
ROM_NB_TUILES    = 96
ROM_TAILLE_TUILE = 18

ROM_COMPRESSE    = 0x4000  -- the title menu, compressed
ROM_COMPRESSE_TAILLE = 0x0800
MENU_TAILLE      = 0x0100  -- its size unpacked

ROM_LIBRE        = 0x7800  -- free: the padding (0xFF) from there to the end of the image
ROM_LIBRE_FIN    = ROM_TAILLE

-- The formulas between pointer values (the game's addresses) and offsets in
-- the image.
FORMULE_EXTRACTION = string.format("X-$%X", ADRESSE_IMAGE)
FORMULE_INSERTION  = string.format("X+$%X", ADRESSE_IMAGE)

-- ---- Helpers of the scripts ----

-- The whole content of a file, as a Lua string.
function lire(nom)
  local f = io.open(nom, "rb")
  local contenu = f:read("*a")
  f:close()
  return contenu
end

-- The length of a block of strings that starts at `debut` in the file `f`
-- and whose pointers (offsets from `debut`) are in `pointeurs`: up to the end
-- code of the string of the highest pointer, `limite` bytes at the most.
function longueur_bloc(f, debut, pointeurs, limite)
  local fin = 0
  for i = 0, pointeurs:nb_pt() - 1 do
    local v = pointeurs:index(i):valeur()
    if v > fin then fin = v end
  end
  f:seek(debut + fin, 0)
  repeat
    local octet = f:get()
    fin = fin + 1
  until octet == FIN_TEXTE or octet == -1 or fin >= limite
  return fin
end

-- The character table of the dialogue of an image: jeu.tbl and the DTE
-- dictionary that the image holds at ROM_DICO, read into it.
function table_du_jeu(image)
  local t = Table_ext_ins.new()
  t:ouvrir("jeu.tbl")
  local f = Fichier.new()
  f:open(image, "rb")
  f:seek(ROM_DICO, 0)
  local dico = Buffer.new()
  f:read(dico, DICO_ENTREES * DICO_TAILLE)
  f:close()
  t:lire_dictionnaire(dico, DICO_PREMIER, DICO_ENTREES, DICO_TAILLE)
  return t
end

-- A translated text file encoded with the table `caracteres`: its bytes (a
-- Buffer) and one new pointer of taille_pt bytes per marker, valued at the
-- offset of its text.
function coder_texte(nom, taille_pt, caracteres)
  local texte = Buffer.new()
  local f = Fichier.new()
  f:open(nom, "rb")
  f:load_text(texte)
  f:close()
  local octets = Output.new("Buffer")
  local pointeurs = Table_pointeurs.new(taille_pt)
  Ext_ins.inserer(texte, caracteres, octets, pointeurs)
  return octets:get_buffer(), pointeurs
end
