-- extraire_fixe and inserer_fixe on failure: no file is emptied, replaced or
-- grown by a run that stops.
local function montrer(commande)
  local p = io.popen(commande)
  print((p:read("*a"):gsub("\n", " ")))
  p:close()
end
local function fichiers() montrer("ls -A") end

-- Refusals leave an existing text as it was.
extraire_fixe("jeu.rom", "jeu.tbl", "ancien.txt", 13, 1, 1)
extraire_fixe("jeu.rom", "jeu.tbl", "ancien.txt", 0, -1, 1)
extraire_fixe("jeu.rom", "jeu.tbl", "ancien.txt", 0, 1, -1)
-- A text named like one of the inputs, however it is written.
extraire_fixe("jeu.rom", "jeu.tbl", "jeu.rom", 0, 3, 4)
extraire_fixe("jeu.rom", "jeu.tbl", "./jeu.tbl", 0, 3, 4)
-- A full disk, a folder that does not exist.
extraire_fixe("jeu.rom", "jeu.tbl", "/dev/full", 0, 3, 4)
extraire_fixe("jeu.rom", "jeu.tbl", "nulle_part/t.txt", 0, 1, 1)
-- A finished run replaces the old text, keeping its mode.
os.execute("chmod 640 remplace.txt")
extraire_fixe("jeu.rom", "jeu.tbl", "remplace.txt", 0, 2, 2)
montrer("stat -c '%a %n' remplace.txt")
fichiers()

-- A block that runs past the ROM's end is refused before the ROM changes,
-- at the first word that passes it (an offset at the end takes no word).
inserer_fixe("jeu.rom", "jeu.tbl", "noms.txt", 1, 5, 3)
inserer_fixe("jeu.rom", "jeu.tbl", "noms.txt", 0, 1, 2147483647)
inserer_fixe("jeu.rom", "jeu.tbl", "noms.txt", 12, 1, 1)
fichiers()
