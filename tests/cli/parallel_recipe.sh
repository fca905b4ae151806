#!/usr/bin/env bash
# The recipe for very large files: a line-local subcommand run by GNU parallel on
# pieces of its source writes the same bytes as one run over the whole file.
# Usage: parallel_recipe.sh TABRINO-CLI
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# About 50 MB of CR LF lines that every subcommand below can read: fixed columns,
# a tab, a vertical bar and three comma-delimited fields.
awk 'BEGIN {
  for (i = 1; i <= 720000; i++)
    printf "%08d\tName %05d|City %04d,%05d,\"text %d and more words\"\r\n", i, i % 99991, i % 7919, i % 100000, i
}' > "$work/in.txt"
printf '1,8\r\n10,10\r\n21,9,N\r\n' > "$work/fixed2csv.spec"
printf '30,L\r\n7,Z\r\n40,R\r\n' > "$work/csv2fixed.spec"
printf '10,L|10,10\r\n8,Z|1,8\r\n' > "$work/restructure.spec"

# Both runs read the text the same way: pieces are not told what the start said.
text=(--quiet --encoding western --line-ends cr)
check() {
  local name=$1
  shift
  "$cli" "$@" "${text[@]}" - - < "$work/in.txt" > "$work/$name.one" 2>/dev/null
  parallel --will-cite --pipe -k -q --block 4M "$cli" "$@" "${text[@]}" - - \
    < "$work/in.txt" > "$work/$name.many" 2>/dev/null
  test -s "$work/$name.one"
  cmp "$work/$name.one" "$work/$name.many"
  echo "$name: the same bytes in pieces as in one run"
}
check tab2csv tab2csv
check misc2csv misc2csv --delimiter "|"
check fixed2csv fixed2csv --spec "$work/fixed2csv.spec"
check csv2fixed csv2fixed --spec "$work/csv2fixed.spec"
check restructure restructure --spec "$work/restructure.spec"
check substitute substitute --from "Name " --to "N:"
check wrap wrap --width 25
