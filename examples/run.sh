#!/usr/bin/env bash
# The sample translation, step by step, with the programs of BIN (default
# build/bin). It works in WORK (default examples/work/), made anew on each run,
# so nothing of examples/ changes. Each step is one block below: later steps
# are appended the same way.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build/bin}" && pwd)
work=${2:-$here/work}
rm -rf "$work"; mkdir -p "$work"
cd "$work"

# What a translator keeps in one folder: the startup script (the map of the
# image), the character table, the scripts and the translated files.
cp "$here"/*.lua "$here"/jeu.tbl "$here"/texte_fr.txt "$here"/objets_fr.txt "$here"/menu_fr.txt .

etape() { printf '\n=== %s ===\n' "$1"; }
tavrel() { "$bin/tavrel" "$@"; }
tessil() { "$bin/tessil" "$@"; }
sompak() { "$bin/sompak" "$@"; }

# The areas of the image that the programs other than tavrel work on.
POLICE="-t 96 -o 0x3000"    # the font: 96 tiles at 0x3000
MENU="-o 0x4000"            # the compressed title menu
MENU_TAILLE=256             # its size unpacked

etape "1. L'image du jeu, construite à partir de ses sources"
tavrel -e generer_rom.lua
# The game keeps its title menu compressed.
sompak -c $MENU jeu.rom menu_source.bin
rm menu_source.bin

etape "2. Extraction du texte, des noms, du menu et de la police"
tavrel -e extraire.lua
cat texte_en.txt
echo
cat objets_en.txt
sompak -d $MENU -s $MENU_TAILLE jeu.rom menu_en.bin
tavrel -e extraire_menu.lua
cat menu_en.txt
tessil -e $POLICE jeu.rom police.bmp
echo "police.bmp : $(wc -c < police.bmp) octets"

etape "3. Insertion de la traduction, mise en forme et compressée (dictionnaire DTE), dans une copie de l'image"
# The French text needs accented letters, which the English font lacks.
tavrel -e accents.lua
# The formatter's table: the width of each character, read from the font.
tavrel -e largeurs.lua
cmp jeu.fmt "$here/jeu.fmt" && echo "jeu.fmt est identique à la table livrée dans examples/."
# The translation is rewrapped to the boxes (texte_fr_boites.txt), then inserted.
tavrel -e inserer.lua
cat texte_fr_boites.txt
tavrel -e verifier_boites.lua
tavrel -e inserer_menu.lua
sompak -c $MENU jeu_fr.rom menu_fr.bin
tessil -i $POLICE jeu_fr.rom police_fr.bmp

etape "4. Le résultat : le texte de la nouvelle image, extrait à nouveau"
tavrel -e verifier.lua
sompak -d $MENU -s $MENU_TAILLE jeu_fr.rom menu_verif.bin
tavrel -e verifier_menu.lua
tavrel -e montrer_tuiles.lua

etape "5. Les patchs IPS et BPS de la traduction, appliqués à des copies de l'original"
tavrel -e patch.lua
cmp jeu_patche.rom jeu_fr.rom && echo "jeu_patche.rom est identique à jeu_fr.rom ($(wc -c < jeu_fr.ips) octets de patch)."
cmp jeu_patche_bps.rom jeu_fr.rom && echo "jeu_patche_bps.rom est identique à jeu_fr.rom ($(wc -c < jeu_fr.bps) octets de patch)."

etape "6. Compression du texte traduit : chaînes MTE"
tavrel -e optimiser.lua
