-- The result: the translated image's text and names, extracted again.
ROM, TEXTE, NOMS = "jeu_fr.rom", "texte_verif.txt", "objets_verif.txt"
dofile("extraire.lua")

io.write(lire(TEXTE), "\n", lire(NOMS))
-- What was inserted is the translation as the formatter rewrapped it. The
-- extraction follows the order of the image, which the placement chose:
-- the strings are compared pointer by pointer.
local function par_pointeur(texte)
  local chaines, n = {}, 0
  local debut, fin, numero = texte:find("<PT(%d+)>\n")
  while debut do
    local suivant, apres, autre = texte:find("<PT(%d+)>\n", fin + 1)
    chaines[tonumber(numero)] = texte:sub(fin + 1, (suivant or #texte + 1) - 1)
    n = n + 1
    debut, fin, numero = suivant, apres, autre
  end
  return chaines, n
end
local extraites, n = par_pointeur(lire(TEXTE))
local inserees, m = par_pointeur(lire("texte_fr_boites.txt"))
local pareil = n == m
for numero, chaine in pairs(inserees) do pareil = pareil and extraites[numero] == chaine end
if pareil then
  print(string.format("Les %d chaînes extraites de %s par leurs pointeurs sont celles de texte_fr_boites.txt.", n, ROM))
else
  print("Le texte extrait de " .. ROM .. " diffère de texte_fr_boites.txt !")
end
