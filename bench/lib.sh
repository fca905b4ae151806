#!/usr/bin/env bash
# Shared helpers of the whole-command benchmarks: tools, input generation, and a
# side-by-side run against `cat SRC > DST` through hyperfine.
set -euo pipefail

BENCH_DIR=${BENCH_DIR:-/tmp/tabrino-bench}
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CLI=${CLI:-$ROOT/build/release/bin/tabrino-cli}
mkdir -p "$BENCH_DIR"

# Installs the tools a benchmark compares against, when missing.
bench_tools() {
  local missing=()
  for pair in "$@"; do
    local cmd=${pair%%:*} pkg=${pair##*:}
    command -v "$cmd" >/dev/null 2>&1 || missing+=("$pkg")
  done
  command -v hyperfine >/dev/null 2>&1 || missing+=(hyperfine)
  [[ -x /usr/bin/time ]] || missing+=(time)
  if ((${#missing[@]})); then
    local sudo=""
    [[ $(id -u) -eq 0 ]] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# Builds the release command line when it is missing.
bench_build() {
  if [[ ! -x $CLI ]]; then
    (cd "$ROOT" && cmake --preset release >/dev/null && cmake --build --preset release --target tabrino-cli)
  fi
}

# bench_compare SRC NAME1 'CMD1' NAME2 'CMD2' ...
# Each command reads $SRC and writes $DST (given as env variables); the first
# should be cat. Prints MB/s, the ratio to cat, the ratio to the command named
# "dd ..." when there is one, and peak memory per command.
bench_compare() {
  local src=$1; shift
  local dst=$BENCH_DIR/out.dat
  local size; size=$(stat -c %s "$src")
  local names=() cmds=()
  while (($#)); do names+=("$1"); cmds+=("$2"); shift 2; done
  local args=()
  for i in "${!cmds[@]}"; do args+=(-n "${names[$i]}" "${cmds[$i]}"); done
  export SRC=$src DST=$dst
  hyperfine --warmup 1 --runs "${RUNS:-5}" --prepare "rm -f $dst" --export-json "$BENCH_DIR/result.json" \
    "${args[@]}" >/dev/null
  printf '%-28s %10s %8s %8s %12s\n' command "MB/s" "x cat" "x dd" "peak MiB"
  local means=() cat_mean="" dd_mean=0
  for i in "${!cmds[@]}"; do
    means[i]=$(python3 -c "import json,sys; print(json.load(open('$BENCH_DIR/result.json'))['results'][$i]['mean'])")
    [[ -n $cat_mean ]] || cat_mean=${means[i]}
    [[ ${names[i]} == dd* ]] && dd_mean=${means[i]}
  done
  for i in "${!cmds[@]}"; do
    rm -f "$dst"
    local peak=0
    if /usr/bin/time -f %M -o "$BENCH_DIR/peak" bash -c "${cmds[$i]}" >/dev/null 2>&1; then
      peak=$(tail -1 "$BENCH_DIR/peak")
    fi
    python3 - "$size" "${means[i]}" "$cat_mean" "$dd_mean" "${peak:-0}" "${names[$i]}" <<'PY'
import sys
size, mean, cat, dd, peak = (float(x) for x in sys.argv[1:6])
name = sys.argv[6]
x_dd = f"{dd / mean:8.2f}" if dd > 0 else f"{'-':>8}"
print(f"{name:<28} {size / mean / 1e6:10.0f} {cat / mean:8.2f} {x_dd} {peak / 1024:12.1f}")
PY
  done
  rm -f "$dst"
}

# customer_sources FIXED CSV [TSV]: the same seeded customer records (~200 MB of
# fixed-width lines) as a fixed-width file, a comma-delimited file (text quoted)
# and, when named, a tab-separated file. Kept when they exist.
customer_sources() {
  [[ -s $1 && -s $2 && ( -z ${3:-} || -s ${3:-} ) ]] && return 0
  python3 - "$@" <<'PY'
import random, sys
random.seed(1997)
first = ["Anna", "Ben", "Carla", "Dieter", "Eva", "Farid", "Greta", "Hugo", "Ines", "Jonas"]
last = ["Smith", "Jones", "Meyer", "O'Brien", "Van Dyke", "Garcia", "Nguyen", "Rossi"]
streets = ["Main Street", "High St.", "Elm Road", "Station Square", "Mill Lane Unit 4"]
notes = ["", "VIP", "new customer", "call before delivery"]
fixed = open(sys.argv[1], "w", newline="")
csv = open(sys.argv[2], "w", newline="")
tsv = open(sys.argv[3], "w", newline="") if len(sys.argv) > 3 else None
size = n = 0
while size < 200_000_000:
    n += 1
    f = [str(n), random.choice(first), random.choice(last),
         f"{random.randint(1, 999)} {random.choice(streets)}", f"{random.randint(1000, 99999):05d}",
         f"{random.randint(1, 12)}/{random.randint(1, 28)}/{random.randint(1950, 2005)}",
         f"{random.uniform(0, 100000):.2f}", random.choice(notes)]
    line = f"{f[0]:<8}{f[1]:<10}{f[2]:<12}{f[3]:<25}{f[4]:<5}{f[5]:<10}{f[6]:>12}{f[7]:<20}\r\n"
    fixed.write(line)
    csv.write(",".join([f[0], *('"' + x + '"' for x in f[1:4]), f[4], f'"{f[5]}"', f[6], f'"{f[7]}"']) + "\r\n")
    if tsv:
        tsv.write("\t".join(f) + "\r\n")
    size += len(line)
PY
}

# fixed_specs DIR: the spec files of the fixed-width jobs on customer_sources'
# files: f2c.spec (fixed2csv), c2f.spec (csv2fixed), restr.spec (restructure).
fixed_specs() {
  mkdir -p "$1"
  printf '1,8,N\r\n9,10\r\n19,12\r\n31,25\r\n56,5,N\r\n61,10\r\n71,12,N\r\n83,20\r\n' > "$1/f2c.spec"
  printf '8,R\r\n10,L\r\n12,L\r\n25,L\r\n5,Z\r\n10,L\r\n12,R\r\n20,L\r\n' > "$1/c2f.spec"
  printf '12,Z|56,5\r\n25,L|31,25\r\n10,R|9,10\r\n8,Z|1,8\r\n14,R|71,12\r\n' > "$1/restr.spec"
}

# reformat_source FILE BYTES: a seeded comma-delimited file of about BYTES bytes
# (ids, quoted names with stray blanks, addresses, zips, dates, amounts, notes).
reformat_source() {
  [[ -s $1 ]] && return 0
  python3 - "$1" "$2" <<'PY'
import random, sys
random.seed(1997)
first = ["Anna", " Ben", "Carla  Maria", "Dieter ", "Eva", "Farid", "Greta", "Hugo", "Ines", "Jonas"]
last = ["Smith", "Jones", "meyer", "O'Brien", "Van Dyke", "Garcia", "Nguyen", "Rossi"]
streets = ["Main Street", "High St.", "Elm Road", "Station Square", "Mill Lane, Unit 4"]
out = open(sys.argv[1], "w", newline="")
limit = int(sys.argv[2])
size = 0
n = 0
while size < limit:
    n += 1
    rec = ",".join([
        str(n), '"%s"' % random.choice(first), '"%s"' % random.choice(last),
        '"%d %s"' % (random.randint(1, 999), random.choice(streets)),
        "%05d" % random.randint(1000, 99999),
        "%d/%d/%d" % (random.randint(1, 12), random.randint(1, 28), random.randint(1950, 2005)),
        "%.2f" % random.uniform(0, 100000),
        '"%s"' % random.choice(["", "VIP", "new customer", "call before delivery"]),
    ]) + "\r\n"
    out.write(rec)
    size += len(rec)
PY
}

# reformat_spec FILE: the benchmark job: reordering, Upper Case, All Trim, a
# constant with merge references, #,##0.00, mm/dd/yy and a mask.
reformat_spec() {
  printf '1  Id\t\t\r\n3  Last\t\tUpper Case\r\n2  First\t\tAll Trim\r\n\t[2] [3], [5]\t\r\n7  Amount\t\t#,##0.00\r\n6  Date\t\tmm/dd/yy\r\n5  Zip\t\tMASK=[1][2]-[3][4][5]\r\n4  Address\t\t\r\n' > "$1"
}
