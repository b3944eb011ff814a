-- The translated title menu (menu_fr.txt) as an unpacked block (menu_fr.bin)
-- of MENU_TAILLE bytes, which sompak then packs into the translated image.
-- The menu is not compressed with the dictionary: jeu.tbl alone.
local caracteres = Table_ext_ins.new()
caracteres:ouvrir("jeu.tbl")
local entrees, pointeurs = coder_texte("menu_fr.txt", 1, caracteres)

local n = pointeurs:nb_pt()
local taille = 1 + n + entrees:size()
if taille > MENU_TAILLE then
  error(string.format("Le menu traduit (%d octets) dépasse son bloc (%d octets)", taille, MENU_TAILLE))
end
pointeurs:calculer(string.format("X+%d", 1 + n))  -- offsets in the entries -> offsets in the block
pointeurs:trier_num()

local bloc = Buffer.new()
bloc:push(n)
for i = 0, n - 1 do bloc:push(pointeurs:index(i):valeur()) end
bloc:push(entrees)
while bloc:size() < MENU_TAILLE do bloc:push(0) end

local f = Fichier.new()
f:open("menu_fr.bin", "wb")
f:write(bloc)
f:close()
print(string.format("menu_fr.bin : %d entrées, %d octets utilisés sur %d", n, taille, MENU_TAILLE))
