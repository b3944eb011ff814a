-- Choosing DTE pairs that the game does not write already. The table holds
-- texts of several characters (a name and a word of the game's dictionary,
-- each one code): a pair made inside or across them would be wasted, since
-- the insertion takes the longer text first. supprimer_mots makes them tags,
-- which optimiser_dte passes over, from a word list written from
-- t:entrees(); given the table, the optimiser counts pairs of its units, so
-- that é, two bytes in UTF-8, is never split.
-- The helpers are beside the recipe; its files go to a folder of its own.
dofile((arg[0]:match("^.*/") or "") .. "commun.lua")
local TBL, TEXTE, MOTS, PROTEGE, PAIRES =
  dossier_de_travail("fr.tbl", "texte.txt", "mots.txt", "texte_protege.txt", "paires.txt")
ecrire_fichier(TBL, "41=a\n45=e\n49=i\n4C=l\n4E=n\n52=r\n53=s\n54=t\n55=u\n20= \nC9=é\n"
  .. "80=Lise\n81=les \nFF=<FIN>\\n\n")
ecrire_fichier(TEXTE, "<PT0001>\nLise lit les lettres.<FIN>\n<PT0002>\nLise est là et les lit.<FIN>\n")

local t = Table_ext_ins.new()
t:ouvrir(TBL)

-- The table's texts of more than one character, tags and line feeds aside,
-- longest first, so that a word inside a longer one waits for it.
local mots = {}
for _, e in ipairs(t:entrees()) do
  local _, caracteres = e.texte:gsub("[^\128-\191]", "")
  if caracteres > 1 and not e.texte:find("[<>\n]") then mots[#mots + 1] = e.texte end
end
table.sort(mots, function(a, b) return #a > #b end)
ecrire_fichier(MOTS, table.concat(mots, "\n") .. "\n")

supprimer_mots(TEXTE, PROTEGE, MOTS)
io.write(lire_fichier(PROTEGE))
optimiser_dte(PROTEGE, PAIRES, 4, t)
