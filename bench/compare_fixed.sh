#!/usr/bin/env bash
# The fixed-width converters against cat and the tools a user would otherwise
# reach for, on seeded ~200 MB inputs (in2csv on a slice: it is far slower).
source "$(dirname "$0")/lib.sh"
bench_tools mawk:mawk in2csv:csvkit
bench_build

FIXED=$BENCH_DIR/fixed.txt
CSV=$BENCH_DIR/fixed.csv
customer_sources "$FIXED" "$CSV"
fixed_specs "$BENCH_DIR"
export SPECS=$BENCH_DIR

echo "== fixed2csv (Fixedwform)"
bench_compare "$FIXED" \
  "cat" 'cat "$SRC" > "$DST"' \
  "tabrino-cli fixed2csv" '"'"$CLI"'" fixed2csv --quiet --yes --spec "$SPECS/f2c.spec" "$SRC" "$DST" 2>/dev/null' \
  "mawk substr/printf" 'mawk -f "'"$ROOT"'/bench/peers/fixed2csv.awk" "$SRC" > "$DST"'

echo "== csv2fixed (Conv2fix)"
bench_compare "$CSV" \
  "cat" 'cat "$SRC" > "$DST"' \
  "tabrino-cli csv2fixed" '"'"$CLI"'" csv2fixed --quiet --yes --spec "$SPECS/c2f.spec" "$SRC" "$DST" 2>/dev/null' \
  "mawk printf" 'mawk -f "'"$ROOT"'/bench/peers/csv2fixed.awk" "$SRC" > "$DST"'

echo "== restructure (FW_restr)"
bench_compare "$FIXED" \
  "cat" 'cat "$SRC" > "$DST"' \
  "tabrino-cli restructure" '"'"$CLI"'" restructure --quiet --yes --spec "$SPECS/restr.spec" "$SRC" "$DST" 2>/dev/null' \
  "mawk substr/printf" 'mawk -f "'"$ROOT"'/bench/peers/restructure.awk" "$SRC" > "$DST"'

echo "== fixed2csv on a 10 MB slice, against in2csv -f fixed"
SLICE=$BENCH_DIR/fixed-slice.txt
head -c 10000000 "$FIXED" > "$SLICE"
printf 'column,start,length\nid,1,8\nfirst,9,10\nlast,19,12\nstreet,31,25\nzip,56,5\ndate,61,10\namount,71,12\nnote,83,20\n' \
  > "$BENCH_DIR/schema.csv"
RUNS=${SLICE_RUNS:-2} bench_compare "$SLICE" \
  "cat" 'cat "$SRC" > "$DST"' \
  "tabrino-cli fixed2csv" '"'"$CLI"'" fixed2csv --quiet --yes --spec "$SPECS/f2c.spec" "$SRC" "$DST" 2>/dev/null' \
  "in2csv -f fixed" 'in2csv -f fixed -s "$SPECS/schema.csv" "$SRC" > "$DST"'
