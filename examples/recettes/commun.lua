-- Small helpers the recipes share: a work folder, files written and read
-- whole, and a character table of the letters, the space, a line break and
-- an end code.

-- A recipe works in a folder named after it, under the current folder (made
-- when missing), and never beside itself, so that it runs the same from the
-- source tree, from a copy or from where it is installed: the paths of the
-- names given, in that folder.
function dossier_de_travail(...)
  -- The global arg: in a function with "...", Lua 5.1 has a local of that name.
  local dossier = _G.arg[0]:match("([%w_%-]+)%.lua$") or "recette"
  if os.execute("mkdir -p '" .. dossier .. "'") ~= 0 then
    error("Impossible de créer le dossier de travail '" .. dossier .. "' : lancez la recette depuis un dossier où vous pouvez écrire", 0)
  end
  print("Dossier de travail : " .. dossier .. "/")
  local chemins = {}
  for i, nom in ipairs({...}) do chemins[i] = dossier .. "/" .. nom end
  return unpack(chemins)
end

function ecrire_fichier(nom, octets)
  local f = assert(io.open(nom, "wb"))
  f:write(octets)
  f:close()
end

function lire_fichier(nom)
  local f = assert(io.open(nom, "rb"))
  local s = f:read("*a")
  f:close()
  return s
end

-- An image of `taille` zero bytes, with bytes placed at offsets, written whole.
function nouvelle_image(taille)
  local octets = {}
  for i = 1, taille do octets[i] = "\0" end
  local image = {}
  function image.placer(pos, s)
    for i = 1, #s do octets[pos + i] = s:sub(i, i) end
  end
  function image.ecrire(nom)
    ecrire_fichier(nom, table.concat(octets))
  end
  return image
end

-- 0x01..0x1A are A..Z, 0x20 the space, 0xFE a line break, 0xFF the end.
function table_lettres(nom)
  local lignes = {}
  for i = 0, 25 do
    lignes[#lignes + 1] = string.format("%02X=%s", i + 1, string.char(65 + i))
  end
  lignes[#lignes + 1] = "20= "
  lignes[#lignes + 1] = "FE=\\n"
  lignes[#lignes + 1] = "FF=<FIN>\\n"
  ecrire_fichier(nom, table.concat(lignes, "\n") .. "\n")
end

-- The bytes of a text in that table.
function coder(texte)
  return (texte:gsub("%u", function(c) return string.char(c:byte() - 64) end))
end

function charger_bloc(rom, offset, taille)
  local b = Buffer.new()
  rom:seek(offset, 0)
  rom:read(b, taille)
  return b
end

function extraire_vers_console(bloc, tbl, pointeurs)
  Ext_ins.extraire(bloc, tbl, Output.new(), pointeurs)
end
