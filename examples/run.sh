#!/usr/bin/env bash
# The sample translation, step by step: bash run.sh [BIN [WORK]]. It runs
# the programs of the folder BIN (by default those on the PATH) and works in
# WORK (by default tavrel-exemple/ under the current folder), made anew on
# each run, so nothing beside this script changes and it runs the same from
# the source tree, from a copy or from where it is installed. Each step is
# one block below: later steps are appended the same way.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ -n "${1:-}" ]; then
  bin=$(cd "$1" && pwd)
elif programme=$(command -v tavrel); then
  bin=$(cd "$(dirname "$programme")" && pwd)
else
  echo "tavrel n'est pas sur le PATH : donnez le dossier des programmes (bash run.sh DOSSIER)" >&2
  exit 1
fi
work=${2:-$PWD/tavrel-exemple}
# Only a folder of an earlier run (it holds the scripts copied below) or an
# empty one is made anew: never a file or a folder of the user's.
if [ -e "$work" ] && { [ ! -d "$work" ] || { [ ! -e "$work/generer_rom.lua" ] && [ -n "$(ls -A "$work")" ]; }; }; then
  echo "$work existe déjà et n'est pas un dossier de travail de run.sh : donnez-en un autre (bash run.sh PROGRAMMES DOSSIER)" >&2
  exit 1
fi
rm -rf "$work"; mkdir -p "$work"
cd "$work"
echo "Dossier de travail : $work"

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
# The translation is rewrapped to the boxes (texte_fr_boites.txt), measured,
# drawn with the font as the game will show it, then inserted.
tavrel -e mise_en_forme.lua
cat texte_fr_boites.txt
tavrel -e verifier_boites.lua
tavrel -e dessiner.lua
tavrel -e inserer.lua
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
