#!/usr/bin/env bash
# The file utilities (combine-files, split, substitute, wrap) against cat and the
# tools a user would otherwise reach for, on a seeded ~200 MB text file.
# A folder of its own, so runs of other benchmarks cannot clash with it.
export BENCH_DIR=${BENCH_DIR:-/tmp/tabrino-bench-utilities}
source "$(dirname "$0")/lib.sh"
bench_tools fold:coreutils perl:perl-base
bench_build

SRC_TXT=$BENCH_DIR/prose.txt
if [[ ! -s $SRC_TXT ]]; then
  python3 - "$SRC_TXT" <<'PY'
import random, sys
random.seed(2198)
words = ("the quick brown fox jumps over a lazy dog in Main Street near Station Square "
         "while customers wait for delivery before noon and every record counts").split()
out = open(sys.argv[1], "w", newline="")
size = 0
chunk = []
while size < 200_000_000:
    line = " ".join(random.choices(words, k=random.randint(3, 70))) + "\r\n"
    chunk.append(line)
    size += len(line)
    if len(chunk) == 10000:
        out.write("".join(chunk))
        chunk = []
out.write("".join(chunk))
PY
fi

echo "== combine-files =="
bench_compare "$SRC_TXT" \
  "cat" 'cat "$SRC" > "$DST"' \
  "tabrino-cli combine-files" '"'"$CLI"'" combine-files --yes --quiet --workfile "$DST" "$SRC" 2>/dev/null' \
  "cat A >> W" 'cat "$SRC" >> "$DST"'

echo "== split --length 100 =="
bench_compare "$SRC_TXT" \
  "cat" 'cat "$SRC" > "$DST"' \
  "tabrino-cli split" '"'"$CLI"'" split --quiet --length 100 "$SRC" "$DST" 2>/dev/null' \
  "fold -b -w 100" 'fold -b -w 100 "$SRC" > "$DST"' \
  "perl fixed records" 'perl -e '"'"'binmode STDIN; binmode STDOUT; $/ = \100; print $_, "\r\n" while <STDIN>'"'"' < "$SRC" > "$DST"'

echo "== substitute Street -> St. =="
bench_compare "$SRC_TXT" \
  "cat" 'cat "$SRC" > "$DST"' \
  "tabrino-cli substitute" '"'"$CLI"'" substitute --quiet --from Street --to St. "$SRC" "$DST" 2>/dev/null' \
  "sed s///g" 'sed "s/Street/St./g" "$SRC" > "$DST"' \
  "perl -pe s///g" 'perl -pe "s/Street/St./g" "$SRC" > "$DST"'

echo "== wrap --width 60 =="
bench_compare "$SRC_TXT" \
  "cat" 'cat "$SRC" > "$DST"' \
  "tabrino-cli wrap" '"'"$CLI"'" wrap --quiet --width 60 "$SRC" "$DST" 2>/dev/null' \
  "fold -s -w 60" 'fold -s -w 60 "$SRC" > "$DST"' \
  "fmt -w 60" 'fmt -w 60 "$SRC" > "$DST"'
