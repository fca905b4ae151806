#!/usr/bin/env bash
# The fixed-width converters against cat and the tools a user would otherwise
# reach for, on seeded ~200 MB inputs (in2csv on a slice: it is far slower).
source "$(dirname "$0")/lib.sh"
bench_tools mawk:mawk in2csv:csvkit
bench_build

FIXED=$BENCH_DIR/fixed.txt
CSV=$BENCH_DIR/fixed.csv
if [[ ! -s $FIXED || ! -s $CSV ]]; then
  python3 - "$FIXED" "$CSV" <<'PY'
import random, sys
random.seed(1997)
first = ["Anna", "Ben", "Carla", "Dieter", "Eva", "Farid", "Greta", "Hugo", "Ines", "Jonas"]
last = ["Smith", "Jones", "Meyer", "O'Brien", "Van Dyke", "Garcia", "Nguyen", "Rossi"]
streets = ["Main Street", "High St.", "Elm Road", "Station Square", "Mill Lane Unit 4"]
notes = ["", "VIP", "new customer", "call before delivery"]
fixed = open(sys.argv[1], "w", newline="")
csv = open(sys.argv[2], "w", newline="")
size = 0
n = 0
while size < 200_000_000:
    n += 1
    f = [str(n), random.choice(first), random.choice(last),
         f"{random.randint(1, 999)} {random.choice(streets)}", f"{random.randint(1000, 99999):05d}",
         f"{random.randint(1, 12)}/{random.randint(1, 28)}/{random.randint(1950, 2005)}",
         f"{random.uniform(0, 100000):.2f}", random.choice(notes)]
    line = f"{f[0]:<8}{f[1]:<10}{f[2]:<12}{f[3]:<25}{f[4]:<5}{f[5]:<10}{f[6]:>12}{f[7]:<20}\r\n"
    fixed.write(line)
    csv.write(",".join([f[0], *('"' + x + '"' for x in f[1:4]), f[4], f'"{f[5]}"', f[6], f'"{f[7]}"']) + "\r\n")
    size += len(line)
PY
fi

printf '1,8,N\r\n9,10\r\n19,12\r\n31,25\r\n56,5,N\r\n61,10\r\n71,12,N\r\n83,20\r\n' > "$BENCH_DIR/f2c.spec"
printf '8,R\r\n10,L\r\n12,L\r\n25,L\r\n5,Z\r\n10,L\r\n12,R\r\n20,L\r\n' > "$BENCH_DIR/c2f.spec"
printf '12,Z|56,5\r\n25,L|31,25\r\n10,R|9,10\r\n8,Z|1,8\r\n14,R|71,12\r\n' > "$BENCH_DIR/restr.spec"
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
