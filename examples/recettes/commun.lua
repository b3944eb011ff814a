-- Small helpers the recipes share: files written and read whole, and a
-- character table of the letters, the space, a line break and an end code.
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
