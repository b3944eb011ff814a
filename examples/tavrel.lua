-- Startup script: tavrel runs it before every script of the sample translation.
-- The map of the sample game image; generer_rom.lua describes each area.
ROM_TAILLE       = 0x8000  -- 32 KiB

ROM_POINTEURS    = 0x0100  -- dialogue pointers, 2 bytes each, least significant first
ROM_NB_POINTEURS = 7
ROM_TAILLE_PT    = 2
ADRESSE_TEXTE    = 0x9000  -- the address at which the game sees ROM_TEXTE

ROM_NOMS         = 0x0800  -- item names: 8 words of 8 one-byte units
ROM_NB_NOMS      = 8
ROM_TAILLE_NOM   = 8

ROM_TEXTE        = 0x1000  -- dialogue text area, up to 0x2FFF
ROM_TEXTE_TAILLE = 0x2000
FIN_TEXTE        = 0xFF    -- the end code of every string

ROM_POLICE       = 0x3000  -- font: 96 tiles of 12x12 pixels, 1 bit per pixel
ROM_NB_TUILES    = 96
ROM_TAILLE_TUILE = 18

ROM_COMPRESSE    = 0x4000  -- the title menu, compressed
ROM_COMPRESSE_TAILLE = 0x0800
MENU_TAILLE      = 0x0100  -- its size unpacked

-- The formulas between pointer values and offsets in the text area.
FORMULE_EXTRACTION = string.format("X-$%X", ADRESSE_TEXTE)
FORMULE_INSERTION  = string.format("X+$%X", ADRESSE_TEXTE)
