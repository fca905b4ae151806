#!/usr/bin/env bash
# The delimited conversions (misc2csv, html, vertical, combine-records) against
# cat and the tools a user would otherwise reach for, on seeded ~200 MB inputs.
source "$(dirname "$0")/lib.sh"
bench_tools mlr:miller mawk:mawk
bench_build

PIPES=$BENCH_DIR/pipes.txt
CSV=$BENCH_DIR/quoted.csv
LINES=$BENCH_DIR/lines.txt
if [[ ! -s $PIPES || ! -s $CSV || ! -s $LINES ]]; then
  python3 - "$PIPES" "$CSV" "$LINES" <<'PY'
import random, sys
random.seed(1997)
first = ["Anna", "Ben", "Carla", "Dieter", "Eva", "Farid", "Greta", "Hugo", "Ines", "Jonas"]
last = ["Smith", "Jones", "Meyer", "O'Brien", "Van Dyke", "Garcia", "Nguyen", "Rossi"]
streets = ["Main Street", "High St.", "Elm Road", "Station Square", "Mill Lane, Unit 4"]
notes = ["", "VIP", "new customer", "call before delivery, not after 6"]

def fields(n):
    return [
        str(n), random.choice(first), random.choice(last),
        f"{random.randint(1, 999)} {random.choice(streets)}",
        f"{random.randint(1000, 99999):05d}",
        f"{random.randint(1, 12)}/{random.randint(1, 28)}/{random.randint(1950, 2005)}",
        f"{random.uniform(0, 100000):.2f}", random.choice(notes),
    ]

def write(path, make):
    with open(path, "w", newline="") as out:
        size, n = 0, 0
        while size < 200_000_000:
            n += 1
            rec = make(fields(n)) + "\r\n"
            out.write(rec)
            size += len(rec)

write(sys.argv[1], lambda f: "|".join(f))
# Text fields quoted (some hold commas), numbers bare, as spreadsheets write them.
write(sys.argv[2], lambda f: ",".join(x if x.replace(".", "").replace("/", "").isdigit() else f'"{x}"' for x in f))
# One value a line, to be combined three at a time.
with open(sys.argv[3], "w", newline="") as out:
    size, n = 0, 0
    while size < 200_000_000:
        for x in fields(n := n + 1):
            line = (x or "-") + "\r\n"
            out.write(line)
            size += len(line)
PY
fi

echo "== misc2csv --delimiter '|'"
bench_compare "$PIPES" \
  "cat" 'cat "$SRC" > "$DST"' \
  "tabrino-cli misc2csv" '"'"$CLI"'" misc2csv --quiet --delimiter "|" "$SRC" "$DST" 2>/dev/null' \
  "sed" "sed -e 's/\\r\$//' -e 's/|/\",\"/g' -e 's/.*/\"&\"\\r/' \"\$SRC\" > \"\$DST\"" \
  "mawk one-liner" 'mawk -f "'"$ROOT"'/bench/peers/misc2csv.awk" "$SRC" > "$DST"'

echo "== html"
bench_compare "$CSV" \
  "cat" 'cat "$SRC" > "$DST"' \
  "tabrino-cli html" '"'"$CLI"'" html --quiet "$SRC" "$DST" 2>/dev/null' \
  "mawk script" 'mawk -f "'"$ROOT"'/bench/peers/html.awk" "$SRC" > "$DST"'

echo "== vertical"
bench_compare "$CSV" \
  "cat" 'cat "$SRC" > "$DST"' \
  "tabrino-cli vertical" '"'"$CLI"'" vertical --quiet "$SRC" "$DST" 2>/dev/null' \
  "mlr --icsv --oxtab" 'mlr --icsv --oxtab --implicit-csv-header --allow-ragged-csv-input cat "$SRC" > "$DST"'

echo "== combine-records --count 3"
bench_compare "$LINES" \
  "cat" 'cat "$SRC" > "$DST"' \
  "tabrino-cli combine-records" '"'"$CLI"'" combine-records --quiet --count 3 "$SRC" "$DST" 2>/dev/null' \
  "paste -d, - - -" 'paste -d, - - - < "$SRC" > "$DST"'
