-- Insertion: the French dialogue, rewrapped and compressed with a French DTE
-- dictionary, with its new pointers, and the French item names, into
-- jeu_fr.rom, a copy of jeu.rom.
local SOURCE, CIBLE = "jeu.rom", "jeu_fr.rom"

-- The copy of the image.
local rom = Fichier.new()
rom:open(SOURCE, "rb")
local image = Buffer.new()
rom:read(image, ROM_TAILLE)
rom:open(CIBLE, "wb")
rom:write(image)
rom:close()

-- The translation rewrapped to the game's boxes with the font's widths
-- (jeu.fmt, which largeurs.lua writes), then encoded; one new pointer per marker.
mettre_en_forme("texte_fr.txt", "texte_fr_boites.txt", "jeu.fmt", BOITE_LARGEUR, BOITE_LIGNES)

-- The French dictionary. The game's DTE codes (DICO_ENTREES from
-- DICO_PREMIER) each stand for two codes; optimiser_dte chooses the pairs of
-- the translation, counted on the units of jeu.tbl so that no pair splits an
-- accented letter. Left out of the pairs: the item names, which the
-- translator may still change, and the texts jeu.tbl writes with one code
-- already (its texts of more than one character); supprimer_mots makes them
-- tags, which the optimiser passes over.
local base = Table_ext_ins.new()
base:ouvrir("jeu.tbl")
local function caracteres_de(texte)
  local _, n = texte:gsub("[^\128-\191]", "")
  return n
end
local mots = io.open("mots_proteges.txt", "wb")
for ligne in io.lines("objets_fr.txt") do
  local nom = ligne:gsub("_+$", "")
  if nom ~= "" then mots:write(nom, "\n") end
end
for _, e in ipairs(base:entrees()) do
  if caracteres_de(e.texte) > 1 and not e.texte:find("[<>\n]") then mots:write(e.texte, "\n") end
end
mots:close()
supprimer_mots("texte_fr_boites.txt", "texte_fr_protege.txt", "mots_proteges.txt")
optimiser_dte("texte_fr_protege.txt", "dte_fr.txt", DICO_ENTREES, base)

-- The image's table: jeu.tbl and the English dictionary, which the French
-- one replaces, code for code; its bytes go where the game reads them.
local caracteres = table_du_jeu(SOURCE)
local dico = caracteres:ecrire_dictionnaire("dte_fr.txt", DICO_PREMIER, DICO_TAILLE)
if not dico then error("Le dictionnaire français ne peut pas être écrit") end

local code, pointeurs = coder_texte("texte_fr_boites.txt", ROM_TAILLE_PT, caracteres)

if code:size() > ROM_TEXTE_TAILLE then
  error(string.format("Le texte traduit (%d octets) dépasse la zone de texte (%d octets)", code:size(), ROM_TEXTE_TAILLE))
end
if pointeurs:nb_pt() ~= ROM_NB_POINTEURS then
  error(string.format("%d marques de pointeur dans le texte traduit, %d attendues", pointeurs:nb_pt(), ROM_NB_POINTEURS))
end

-- The text area: emptied (0xFF), then the new bytes.
rom:open(CIBLE, "rb+")
local vide = Buffer.new()
for i = 1, ROM_TEXTE_TAILLE do vide:push(0xFF) end
rom:seek(ROM_TEXTE, 0)
rom:write(vide)
rom:seek(ROM_TEXTE, 0)
rom:write(code)
rom:seek(ROM_DICO, 0)
rom:write(dico)

-- The pointers in the game's form, each into the slot of its number.
pointeurs:calculer(FORMULE_INSERTION)
pointeurs:inverser()
for i = 0, pointeurs:nb_pt() - 1 do
  local p = pointeurs:index(i)
  rom:seek(ROM_POINTEURS + ROM_TAILLE_PT * (p:numero() - 1), 0)
  p:ecrire(rom)
end
rom:close()
print(string.format("%s : %d octets de texte (%d octets libres), %d pointeurs, %d paires DTE", CIBLE, code:size(),
  ROM_TEXTE_TAILLE - code:size(), pointeurs:nb_pt(), dico:size() / DICO_TAILLE))

-- The last name, Herbe, is written without its underscores: inserer_fixe
-- reports it as too short and fills it with the code of "_", the game's
-- padding, which is what a short name needs anyway.
inserer_fixe(CIBLE, "jeu.tbl", "objets_fr.txt", ROM_NOMS, ROM_NB_NOMS, ROM_TAILLE_NOM)
print("(Le mot 8, Herbe, est écrit sans ses « _ » : la notice est attendue, il est complété par le code de « _ ».)")
