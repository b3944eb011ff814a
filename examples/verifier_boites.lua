-- Checks that the texts (TEXTES, by default the original and the rewrapped
-- translation) fit the game's boxes: no line wider than BOITE_LARGEUR pixels,
-- no box of more than BOITE_LIGNES lines. The widths are those of jeu.fmt,
-- measured here on their own (longest key first), not by the formatter.
-- Other texts may be named on the command line:
--   tavrel -e verifier_boites.lua texte.txt...
if arg and #arg > 0 then TEXTES = { unpack(arg) } end
TEXTES = TEXTES or { "texte_en.txt", "texte_fr_boites.txt" }

-- jeu.fmt: key = width, or key = the role of a control code.
local largeurs, roles, plus_long = {}, {}, 1
for ligne in io.lines("jeu.fmt") do
  local cle, valeur = ligne:match("^(.-)=(.*)$")
  cle = cle:gsub("\\n", "\n")
  if tonumber(valeur) then largeurs[cle] = tonumber(valeur) else roles[cle] = valeur end
  if #cle > plus_long then plus_long = #cle end
end

local function verifier(nom)
  local texte = lire(nom)
  local fautes, blocs, pire_largeur, pire_lignes = 0, 0, 0, 0
  local p = 1
  while true do
    local debut, fin, numero = texte:find("<PT(%d+)>\n", p)
    if not debut then break end
    blocs = blocs + 1
    p = fin + 1
    local boite, ligne, largeur = 1, 1, 0
    local function fin_de_ligne()
      if largeur > pire_largeur then pire_largeur = largeur end
      if ligne > pire_lignes then pire_lignes = ligne end
      if largeur > BOITE_LARGEUR then
        print(string.format("  %s, pointeur %d, boîte %d, ligne %d : %d pixels", nom, tonumber(numero), boite, ligne, largeur))
        fautes = fautes + 1
      end
      if ligne > BOITE_LIGNES then
        print(string.format("  %s, pointeur %d, boîte %d : %d lignes", nom, tonumber(numero), boite, ligne))
        fautes = fautes + 1
      end
      largeur = 0
    end
    local fini = false
    while not fini and p <= #texte do
      local cle
      for n = math.min(plus_long, #texte - p + 1), 1, -1 do
        local c = texte:sub(p, p + n - 1)
        if largeurs[c] or roles[c] then cle = c break end
      end
      if not cle then error(string.format("%s : caractère absent de jeu.fmt à l'octet %d", nom, p)) end
      p = p + #cle
      local role = roles[cle]
      if role == "LINEBREAK" then
        fin_de_ligne()
        ligne = ligne + 1
      elseif role == "NEW" or role == "NEW_DEFAUT" then
        fin_de_ligne()
        boite, ligne = boite + 1, 1
      elseif role == "FIN" then
        fin_de_ligne()
        fini = true
      else
        largeur = largeur + largeurs[cle]
      end
    end
    if not fini then error(string.format("%s : le bloc du pointeur %d n'a pas de fin", nom, tonumber(numero))) end
  end
  print(string.format("%s : %d blocs, lignes de %d pixels au plus, boîtes de %d lignes au plus : %s", nom, blocs,
    pire_largeur, pire_lignes, fautes == 0 and "tout tient dans les boîtes" or fautes .. " dépassement(s)"))
  return fautes
end

local fautes = 0
for _, nom in ipairs(TEXTES) do fautes = fautes + verifier(nom) end
if fautes > 0 then error(string.format("%d ligne(s) ou boîte(s) ne tiennent pas dans les boîtes du jeu", fautes)) end
