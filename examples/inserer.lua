-- Insertion: the French dialogue as mise_en_forme.lua rewrapped it
-- (texte_fr_boites.txt), compressed with a French DTE dictionary, placed in the image's free space with its new pointers, and
-- the French item names, into jeu_fr.rom, a copy of jeu.rom.
local SOURCE, CIBLE = "jeu.rom", "jeu_fr.rom"

-- The copy of the image.
local rom = Fichier.new()
rom:open(SOURCE, "rb")
local image = Buffer.new()
rom:read(image, ROM_TAILLE)
rom:open(CIBLE, "wb")
rom:write(image)
rom:close()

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

-- Pointers of 4 bytes while the strings are placed: Ext_ins.inserer cuts
-- each offset to the pointers' size, and 4 bytes keep every offset of a text
-- of any length. They are brought to the game's 2 bytes once they hold its
-- addresses.
local code, pointeurs = coder_texte("texte_fr_boites.txt", 4, caracteres)
if pointeurs:nb_pt() ~= ROM_NB_POINTEURS then
  error(string.format("%d marques de pointeur dans le texte traduit, %d attendues", pointeurs:nb_pt(), ROM_NB_POINTEURS))
end

-- Even compressed, the French text is longer than the block of the English
-- one, which the game's code follows: its strings go over the old block and
-- the free padding at the end of the image, the largest first, and what they
-- leave of both is emptied (0xFF), so no English text is left behind.
local espace = Espace_libre.new()
espace:ajouter(ROM_TEXTE, ROM_TEXTE + ROM_TEXTE_TAILLE)
espace:ajouter(ROM_LIBRE, ROM_LIBRE_FIN)
rom:open(CIBLE, "rb+")
if not espace:placer(code, pointeurs, rom, { remplissage = 0xFF }) then
  error("Le texte traduit ne tient pas dans les zones libres de l'image")
end
rom:seek(ROM_DICO, 0)
rom:write(dico)

-- The bytes of the text that each area received: its size less what is left free in it.
local function occupes(debut, fin)
  local libres = 0
  for _, z in ipairs(espace:zones()) do
    if z[1] >= debut and z[2] <= fin then libres = libres + z[2] - z[1] end
  end
  return fin - debut - libres
end
local bloc = occupes(ROM_TEXTE, ROM_TEXTE + ROM_TEXTE_TAILLE)
local fin = occupes(ROM_LIBRE, ROM_LIBRE_FIN)
if bloc == 0 or fin == 0 then error("Le texte traduit devait occuper l'ancien bloc et l'espace libre de la fin") end

-- The pointers in the game's form (its addresses, in 2 bytes stored least
-- significant first), each into the slot of its number.
pointeurs:calculer(FORMULE_INSERTION)
pointeurs:fixer_taille_pt(ROM_TAILLE_PT)
pointeurs:inverser()
for i = 0, pointeurs:nb_pt() - 1 do
  local p = pointeurs:index(i)
  rom:seek(ROM_POINTEURS + ROM_TAILLE_PT * (p:numero() - 1), 0)
  p:ecrire(rom)
end
rom:close()
print(string.format("%s : %d octets de texte, %d dans l'ancien bloc, %d dans l'espace libre de la fin (%d octets restent libres), %d pointeurs, %d paires DTE",
  CIBLE, code:size(), bloc, fin, espace:libre(), pointeurs:nb_pt(), dico:size() / DICO_TAILLE))

-- The last name, Herbe, is written without its underscores: inserer_fixe
-- reports it as too short and fills it with the code of "_", the game's
-- padding, which is what a short name needs anyway.
inserer_fixe(CIBLE, "jeu.tbl", "objets_fr.txt", ROM_NOMS, ROM_NB_NOMS, ROM_TAILLE_NOM)
print("(Le mot 8, Herbe, est écrit sans ses « _ » : la notice est attendue, il est complété par le code de « _ ».)")
