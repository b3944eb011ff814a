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
cp "$here"/*.lua "$here"/jeu.tbl "$here"/texte_fr.txt "$here"/objets_fr.txt .

etape() { printf '\n=== %s ===\n' "$1"; }
tavrel() { "$bin/tavrel" "$@"; }

etape "1. L'image du jeu, construite à partir de ses sources"
tavrel -e generer_rom.lua

etape "2. Extraction du texte et des noms"
tavrel -e extraire.lua
cat texte_en.txt
echo
cat objets_en.txt

etape "3. Insertion de la traduction dans une copie de l'image"
tavrel -e inserer.lua

etape "4. Le résultat : le texte de la nouvelle image, extrait à nouveau"
tavrel -e verifier.lua
