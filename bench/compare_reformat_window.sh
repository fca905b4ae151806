#!/usr/bin/env bash
# The reformat job through the real Asciiform window (offscreen: Open ASCII file,
# Open Spec File, Execute) beside tabrino-cli reformat on the same ~50 MB source
# and spec, with cat and dd as the floor; then the window's preview of 10 records
# on a source whose lines are 1 MB long.
source "$(dirname "$0")/lib.sh"
bench_tools
bench_build
WINDOW_BENCH=$ROOT/build/release/bin/tabrino_window_bench
if [[ ! -x $WINDOW_BENCH ]]; then
  (cd "$ROOT" && cmake --preset release >/dev/null && cmake --build --preset release --target tabrino_window_bench)
fi

SRC=$BENCH_DIR/reformat50.csv
SPEC=$BENCH_DIR/reformat.asc
reformat_source "$SRC" 50000000
reformat_spec "$SPEC"
mkdir -p "$BENCH_DIR/cli" "$BENCH_DIR/win"
CLEAN="rm -f $BENCH_DIR/out.dat $BENCH_DIR/cli/TEMP.TXT $BENCH_DIR/win/TEMP.TXT"

hyperfine --warmup 1 --runs "${RUNS:-5}" --prepare "$CLEAN" --export-json "$BENCH_DIR/window.json" \
  -n "cat" "cat $SRC > $BENCH_DIR/out.dat" \
  -n "dd bs=1M" "dd if=$SRC of=$BENCH_DIR/out.dat bs=1M status=none" \
  -n "tabrino-cli reformat" "$CLI reformat --quiet --spec $SPEC --output $BENCH_DIR/cli/TEMP.TXT $SRC 2>/dev/null" \
  -n "Asciiform window" "$WINDOW_BENCH reformat $SRC $SPEC $BENCH_DIR/win 2>/dev/null" >/dev/null
python3 - "$BENCH_DIR/window.json" "$(stat -c %s "$SRC")" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
size = float(sys.argv[2])
for name, mean in r.items():
    print(f"{name:<24} {mean:7.3f} s {size / mean / 1e6:8.0f} MB/s {r['cat'] / mean:6.2f} x cat")
print(f"window / command line: {r['Asciiform window'] / r['tabrino-cli reformat']:.2f}")
PY
# Same bytes from both front ends.
$CLEAN
"$CLI" reformat --quiet --spec "$SPEC" --output "$BENCH_DIR/cli/TEMP.TXT" "$SRC" 2>/dev/null
"$WINDOW_BENCH" reformat "$SRC" "$SPEC" "$BENCH_DIR/win" 2>/dev/null
cmp "$BENCH_DIR/cli/TEMP.TXT" "$BENCH_DIR/win/TEMP.TXT" && echo "TEMP.TXT identical"
$CLEAN

LONG=$BENCH_DIR/long-lines.csv
if [[ ! -s $LONG ]]; then
  python3 - "$LONG" <<'PY'
import sys
out = open(sys.argv[1], "w", newline="")
field = "x" * 100_000
for n in range(12):
    out.write(",".join(['"%d %s"' % (n, field)] * 10) + "\r\n")
PY
fi
for _ in 1 2 3 4 5; do "$WINDOW_BENCH" preview "$LONG"; done
