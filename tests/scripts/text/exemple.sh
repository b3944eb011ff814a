# The sample translation of examples/, run whole in a folder of its own; the
# files that show its result are printed.
bin=$(dirname "$(command -v tavrel)")
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$bin/../CMakeCache.txt")
bash "$source/examples/run.sh" "$bin" "$PWD/travail" > journal.txt 2>&1
echo "status $?"
cd travail
cat texte_en.txt objets_en.txt texte_verif.txt objets_verif.txt
# The translated image holds its strings where the placement put them, so
# the extraction's order is the image's: the strings are compared pointer by pointer.
chaines() { awk '/^<PT[0-9]+>$/ { if (r != "") print r; r = $0; next } { r = r "|" $0 } END { print r }' "$1" | sort; }
chaines texte_verif.txt > verif.tri
chaines texte_fr_boites.txt > boites.tri
cmp verif.tri boites.tri && echo "texte identique"
# The formatter's table written from the font is the one shipped; every line
# of the rewrapped text fits the boxes, where the translation as written does not.
cmp jeu.fmt "$source/examples/jeu.fmt" && echo "table identique"
tavrel -e verifier_boites.lua texte_en.txt texte_fr_boites.txt
tavrel -e verifier_boites.lua texte_fr.txt
echo "status $?"
grep -c "est trop court" ../journal.txt
# The boxes drawn with the font before the insertion: the listing names no
# overflow and no missing character; the picture's width and height (PNG header).
cat boites_fr.png.txt
grep "^Dessin terminé\|^boites_fr.png :" ../journal.txt
od -An -tu1 -j16 -N8 boites_fr.png
# The French text, longer than the old block, took both that block and the
# free area at the end of the image: the new pointers (least significant
# byte first) point into both; the end of the old block, emptied, and the
# game's code after it, unchanged; the start of the free area.
grep "dans l'ancien bloc" ../journal.txt
od -An -tx1 -j256 -N14 jeu_fr.rom
od -An -tx1 -j$((0x10B0)) -N32 jeu.rom
od -An -tx1 -j$((0x10B0)) -N32 jeu_fr.rom
od -An -tx1 -j$((0x7800)) -N16 jeu_fr.rom
# The names, as bytes.
od -An -tx1 -j2048 -N64 jeu_fr.rom
# The compressed menu, the font and the patch.
cat menu_en.txt
cmp menu_verif.txt menu_fr.txt && echo "menu identique"
od -An -tx1 -j$((0x3000 + 0x47 * 18)) -N18 jeu.rom
od -An -tx1 -j$((0x3000 + 0x47 * 18)) -N18 jeu_fr.rom
cmp jeu_patche.rom jeu_fr.rom && echo "patch identique"
cmp jeu_patche_bps.rom jeu_fr.rom && echo "patch BPS identique"
# The game's recursive DTE dictionary, and the French one written in its place
# from the pairs optimiser_dte chose on the units of jeu.tbl.
od -An -tx1 -j$((0x0C00)) -N64 jeu.rom
od -An -tx1 -j$((0x0C00)) -N64 jeu_fr.rom
sed -n '/^Optimisation DTE/,/^Optimisation DTE terminée/p' ../journal.txt
# The optimisers on the protected translation: the item names are tags.
grep -c "<Épée>\|<Potion>\|<Anneau>" texte_fr_protege.txt
sed -n '/^=== 6/,$p' ../journal.txt
