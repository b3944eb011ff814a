#!/usr/bin/env bash
# Runs every benchmark of a build (DIR, default build/), one after another,
# each after a line on what its ratios mean. It builds nothing: build.sh
# builds the benchmarks with the rest.
set -eu
cd "$(dirname "$0")"
dir=${1:-build}
benchmarks=()
for b in "$dir"/bench/*_bench; do
  [ -f "$b" ] && [ -x "$b" ] && benchmarks+=("$b")
done
if [ ${#benchmarks[@]} -eq 0 ]; then
  echo "No benchmark in $dir/bench: build them first (bash build.sh $dir)." >&2
  exit 1
fi

# What the ratios of each benchmark compare.
meaning() {
  case $1 in
    bps_bench) echo "BPS patches: the patch's size against IPS's; creation time and memory; application against a plain copy of the target (below 1: faster than the copy), and in memory." ;;
    dte_bench) echo "DTE pairs: the project's choice against the literal passes; the ratio is how many times slower the literal passes are, for the same pairs." ;;
    fichier_bench) echo "Fichier: pointers written through Fichier against plain stdio; the ratio is Fichier's time over stdio's (below 1: Fichier is faster)." ;;
    formateur_bench) echo "mettre_en_forme: file to file against a plain read and write of the same bytes; the ratio is how many times the I/O alone it takes (goal given)." ;;
    ips_bench) echo "IPS patches: creation against reading both files, application against the least I/O it could take (below 1: less, since only records are written)." ;;
    long_bench) echo "One very long table entry: each tool with it against without; a ratio near 1 means the entry costs little (goal given)." ;;
    mte_bench) echo "MTE strings: the fast search against a plain map of every substring; the ratios are how many times slower and bigger the map is (goals given)." ;;
    sompak_bench) echo "sompak: compression by the fast match search against the literal search for each kind of data; the ratio is how many times slower the literal search is, for the same stream." ;;
    tables_bench) echo "Character tables: loading against reading the file once; lookups against an ordered map (below 1: faster than the map)." ;;
    tessil_bench) echo "tessil: extraction and insertion of tiles against a plain read and write of the same bytes with a sync; the ratio is how many times that I/O it takes (goal given)." ;;
    text_bench) echo "Ext_ins: extraction and insertion against a plain read and write of the same bytes; the ratio is how many times that I/O they take (goal given)." ;;
    boites_bench) echo "dessiner_boites: 10,000 boxes drawn into a BMP, the whole run against its goal in seconds, with the layout, the painting and a plain write of the same bytes apart." ;;
    chargement_bench) echo "Character tables of up to 800,000 lines: loading against a plain Lua io.lines loop into two tables (below 1: faster than the loop), and the memory held beyond the file's size (goals given)." ;;
    codage_bench) echo "Table_ext_ins:encoder and decoder of 1 MiB against Ext_ins.inserer and extraire of the same bytes; the ratio is how many times their time they take (goal given)." ;;
    espace_libre_bench) echo "Espace_libre:placer: 20,000 strings placed into 50 areas against the Ext_ins.inserer call that made them (goal given), and its growth for 4 times the strings (4: linear)." ;;
    recherche_bench) echo "The searches over a 32 MiB ROM: their speed in MB/s (goal given) and their time against a plain read of the file." ;;
    *) echo "Its ratios compare two times of the same run, against a reference or against plain I/O." ;;
  esac
}

echo "Each benchmark gives its input's size, its times and ratios of two times"
echo "measured in the same run, so that runs on different machines compare."
for b in "${benchmarks[@]}"; do
  name=$(basename "$b")
  echo
  echo "== $name: $(meaning "$name")"
  "$b"
done
