#!/usr/bin/env bash
# tabrino-cli tab2csv against cat and the tools a user would otherwise reach for,
# on a seeded ~200 MB tab-separated file.
source "$(dirname "$0")/lib.sh"
bench_tools mlr:miller mawk:mawk
bench_build

SRC_TSV=$BENCH_DIR/tabs.tsv
if [[ ! -s $SRC_TSV ]]; then
  python3 - "$SRC_TSV" <<'PY'
import random, sys
random.seed(1997)
first = ["Anna", "Ben", "Carla", "Dieter", "Eva", "Farid", "Greta", "Hugo", "Ines", "Jonas"]
last = ["Smith", "Jones", "Meyer", "O'Brien", "Van Dyke", "Garcia", "Nguyen", "Rossi"]
streets = ["Main Street", "High St.", "Elm Road", "Station Square", "Mill Lane, Unit 4"]
out = open(sys.argv[1], "w", newline="")
size = 0
n = 0
while size < 200_000_000:
    n += 1
    rec = "\t".join([
        str(n), random.choice(first), random.choice(last),
        f"{random.randint(1, 999)} {random.choice(streets)}",
        f"{random.randint(1000, 99999):05d}",
        f"{random.randint(1, 12)}/{random.randint(1, 28)}/{random.randint(1950, 2005)}",
        f"{random.uniform(0, 100000):.2f}",
        random.choice(["", "VIP", "new customer", "call before delivery"]),
    ]) + "\r\n"
    out.write(rec)
    size += len(rec)
PY
fi

bench_compare "$SRC_TSV" \
  "cat" 'cat "$SRC" > "$DST"' \
  "tabrino-cli tab2csv" '"'"$CLI"'" tab2csv --quiet "$SRC" "$DST" 2>/dev/null' \
  "mawk one-liner" 'mawk -f "'"$ROOT"'/bench/peers/tab2csv.awk" "$SRC" > "$DST"' \
  "mlr --itsv --ocsv --quote-all" 'mlr --itsv --ocsv --quote-all cat "$SRC" > "$DST"'

# The same file through the real window (Execute clicked offscreen).
WINDOW_BENCH=$ROOT/build/release/bin/tabrino_window_bench
if [[ -x $WINDOW_BENCH ]]; then
  echo
  hyperfine --warmup 1 --runs "${RUNS:-5}" --prepare "rm -f $BENCH_DIR/out.dat" \
    -n "tabrino-cli tab2csv" "$CLI tab2csv --quiet $SRC_TSV $BENCH_DIR/out.dat 2>/dev/null" \
    -n "Tabform window" "$WINDOW_BENCH $SRC_TSV $BENCH_DIR/out.dat" | grep -E 'Time|±|faster|times'
  rm -f "$BENCH_DIR/out.dat"
fi
