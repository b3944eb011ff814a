# The fonts tessil writes, 1-bit, 4-bit and 8-bit, from the same four
# glyphs of 8 x 8 (the space, A, B, C) in three tile formats, with the
# same two colours: each draws the same picture.
tessil -e -m 1bpp-row -W 8 -H 8 -t 4 -c 4 row.bin row.bmp
tessil -e -m nes -t 4 -c 2 -P 0x000000,0xFFFFFF nes.bin nes.bmp
tessil -e -m 8bpp -t 4 -c 1 -P 0x000000,0xFFFFFF b8.bin b8.bmp
for f in row nes b8; do
  echo "dessiner_boites('texte.txt', 'jeu.tbl', 'jeu.fmt', '$f.bmp', 'boites-$f.bmp', {largeur = 48, lignes = 2, largeur_glyphe = 8, hauteur_glyphe = 8, premier = 0x40, echelle = 1})"
done > dessiner.lua
tavrel -e dessiner.lua | tail -n +2
cmp boites-row.bmp boites-nes.bmp && cmp boites-row.bmp boites-b8.bmp && echo "les trois images sont identiques"
cmp boites-row.bmp.txt boites-nes.bmp.txt && cmp boites-row.bmp.txt boites-b8.bmp.txt && cat boites-row.bmp.txt
