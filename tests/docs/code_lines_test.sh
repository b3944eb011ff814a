#!/usr/bin/env bash
# Every page of the script library's reference ends with its line to the
# code ("Code: `native` in `file`; binding `file`; tests `file`, ..."), and
# every path named there, a backticked token with a "/", is in the tree.
set -u
root=$1
status=0
count=0
for page in "$root"/docs/reference/*.md; do
  count=$((count + 1))
  name=${page#"$root"/}
  line=$(awk 'NF { last = $0 } END { print last }' "$page")
  case $line in
    "Code: "*) ;;
    *) echo "$name: its last line does not name the code (\"Code: ...\")"; status=1; continue ;;
  esac
  paths=$(printf '%s\n' "$line" | grep -o '`[^`]*`' | tr -d '`' | grep / || true)
  [ -n "$paths" ] || { echo "$name: its line to the code names no path"; status=1; }
  while IFS= read -r p; do
    [ -z "$p" ] || [ -e "$root/$p" ] || { echo "$name: $p is not in the tree"; status=1; }
  done <<< "$paths"
done
[ "$count" -gt 0 ] || { echo "no reference page under $root/docs/reference"; exit 1; }
echo "$count pages"
exit $status
