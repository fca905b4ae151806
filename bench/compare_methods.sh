#!/usr/bin/env bash
# Every method beside `cat SRC > DST`, `dd bs=1M` and the fastest tool a user
# would otherwise pick for it, in one hyperfine run each, on seeded ~150-200 MB
# inputs: MB/s, the ratio to cat and to dd, and peak memory. With OLD set to
# another build's tabrino-cli, that build runs beside this one (before/after).
# Usage: [RUNS=5] [OLD=/path/to/old/tabrino-cli] bench/compare_methods.sh [method...]
source "$(dirname "$0")/lib.sh"
bench_tools mawk:mawk
bench_build

TSV=$BENCH_DIR/methods.tsv
CSV=$BENCH_DIR/methods.csv
FIXED=$BENCH_DIR/methods.fixed
if [[ ! -s $TSV || ! -s $CSV || ! -s $FIXED ]]; then
  python3 - "$TSV" "$CSV" "$FIXED" <<'PY'
import random, sys
random.seed(1997)
first = ["Anna", "Ben", "Carla", "Dieter", "Eva", "Farid", "Greta", "Hugo", "Ines", "Jonas"]
last = ["Smith", "Jones", "Meyer", "O'Brien", "Van Dyke", "Garcia", "Nguyen", "Rossi"]
streets = ["Main Street", "High St.", "Elm Road", "Station Square", "Mill Lane Unit 4"]
notes = ["", "VIP", "new customer", "call before delivery"]
tsv, csv, fixed = (open(p, "w", newline="") for p in sys.argv[1:4])
size = n = 0
while size < 200_000_000:
    n += 1
    f = [str(n), random.choice(first), random.choice(last),
         f"{random.randint(1, 999)} {random.choice(streets)}", f"{random.randint(1000, 99999):05d}",
         f"{random.randint(1, 12)}/{random.randint(1, 28)}/{random.randint(1950, 2005)}",
         f"{random.uniform(0, 100000):.2f}", random.choice(notes)]
    tsv.write("\t".join(f) + "\r\n")
    csv.write(",".join([f[0], *('"' + x + '"' for x in f[1:4]), f[4], f'"{f[5]}"', f[6], f'"{f[7]}"']) + "\r\n")
    line = f"{f[0]:<8}{f[1]:<10}{f[2]:<12}{f[3]:<25}{f[4]:<5}{f[5]:<10}{f[6]:>12}{f[7]:<20}\r\n"
    fixed.write(line)
    size += len(line)
PY
fi
SPECS=$BENCH_DIR/specs
mkdir -p "$SPECS"
printf '1,8,N\r\n9,10\r\n19,12\r\n31,25\r\n56,5,N\r\n61,10\r\n71,12,N\r\n83,20\r\n' > "$SPECS/f2c.spec"
printf '8,R\r\n10,L\r\n12,L\r\n25,L\r\n5,Z\r\n10,L\r\n12,R\r\n20,L\r\n' > "$SPECS/c2f.spec"
printf '12,Z|56,5\r\n25,L|31,25\r\n10,R|9,10\r\n8,Z|1,8\r\n14,R|71,12\r\n' > "$SPECS/restr.spec"
reformat_spec "$SPECS/reformat.asc"

# name, source, arguments before SOURCE DESTINATION (reformat writes --output)
methods=(
  "tab2csv|$TSV|tab2csv"
  "misc2csv|$CSV|misc2csv --delimiter=,"
  "combine-records|$TSV|combine-records --count 3"
  "fixed2csv|$FIXED|fixed2csv --spec $SPECS/f2c.spec"
  "restructure|$FIXED|restructure --spec $SPECS/restr.spec"
  "csv2fixed|$CSV|csv2fixed --spec $SPECS/c2f.spec"
  "html|$CSV|html"
  "vertical|$CSV|vertical"
  "reformat|$CSV|reformat --spec $SPECS/reformat.asc --output"
  "split|$TSV|split --length 80"
  "substitute|$TSV|substitute --from Main --to Side"
  "wrap|$TSV|wrap --width 40"
  "combine-files|$TSV|combine-files --workfile"
)
# The fastest peer of each method (the other compare_*.sh scripts race the rest).
P=$ROOT/bench/peers
declare -A peer=(
  [tab2csv]="mawk|mawk -f $P/tab2csv.awk \"\$SRC\" > \"\$DST\""
  [misc2csv]="mawk|mawk '{ sub(/\\r\$/, \"\"); gsub(/,/, \"\\\",\\\"\"); printf \"\\\"%s\\\"\\r\\n\", \$0 }' \"\$SRC\" > \"\$DST\""
  [combine-records]="paste -d, - - -|paste -d, - - - < \"\$SRC\" > \"\$DST\""
  [fixed2csv]="mawk|mawk -f $P/fixed2csv.awk \"\$SRC\" > \"\$DST\""
  [restructure]="mawk|mawk -f $P/restructure.awk \"\$SRC\" > \"\$DST\""
  [csv2fixed]="mawk|mawk -f $P/csv2fixed.awk \"\$SRC\" > \"\$DST\""
  [html]="mawk|mawk -f $P/html.awk \"\$SRC\" > \"\$DST\""
  [vertical]="mawk|mawk -F, '{ sub(/\\r\$/, \"\"); for (i = 1; i <= NF; i++) printf \"%s\\r\\n\", \$i; printf \"\\r\\n\" }' \"\$SRC\" > \"\$DST\""
  [reformat]="mawk|mawk -f $P/reformat.awk \"\$SRC\" > \"\$DST\""
  [split]="fold -b -w 80|fold -b -w 80 \"\$SRC\" > \"\$DST\""
  [substitute]="sed s///g|sed s/Main/Side/g \"\$SRC\" > \"\$DST\""
  [wrap]="fold -s -w 40|fold -s -w 40 \"\$SRC\" > \"\$DST\""
  [combine-files]="cat A >> W|cat \"\$SRC\" >> \"\$DST\""
)

for row in "${methods[@]}"; do
  IFS='|' read -r name src args <<<"$row"
  if (($#)) && [[ " $* " != *" $name "* ]]; then continue; fi
  echo "== $name"
  # reformat names its output by option; combine-files appends the source to a work file.
  case $name in
    reformat) run='"$1" '"$args"' "$DST" "$SRC"' ;;
    combine-files) run='"$1" '"$args"' "$DST" "$SRC"' ;;
    *) run='"$1" '"$args"' "$SRC" "$DST"' ;;
  esac
  cmds=(cat 'cat "$SRC" > "$DST"' "dd bs=1M" 'dd if="$SRC" of="$DST" bs=1M status=none')
  cmds+=("${peer[$name]%%|*}" "${peer[$name]#*|}")
  [[ -n ${OLD:-} ]] && cmds+=("before" "bash -c '$run --quiet --yes 2>/dev/null' _ \"$OLD\"")
  cmds+=("tabrino-cli" "bash -c '$run --quiet --yes 2>/dev/null' _ \"$CLI\"")
  bench_compare "$src" "${cmds[@]}"
done
