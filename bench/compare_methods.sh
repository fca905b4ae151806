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
customer_sources "$FIXED" "$CSV" "$TSV"
SPECS=$BENCH_DIR/specs
fixed_specs "$SPECS"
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
    reformat) run='@CLI@ '"$args"' "$DST" "$SRC"' ;;
    combine-files) run='@CLI@ '"$args"' "$DST" "$SRC"' ;;
    *) run='@CLI@ '"$args"' "$SRC" "$DST"' ;;
  esac
  cmds=(cat 'cat "$SRC" > "$DST"' "dd bs=1M" 'dd if="$SRC" of="$DST" bs=1M status=none')
  cmds+=("${peer[$name]%%|*}" "${peer[$name]#*|}")
  # Each build runs in hyperfine's own shell, as cat and the peers do: a
  # second shell around it would add its start-up time to every run.
  [[ -n ${OLD:-} ]] && cmds+=("before" "${run/@CLI@/\"$OLD\"} --quiet --yes 2>/dev/null")
  cmds+=("tabrino-cli" "${run/@CLI@/\"$CLI\"} --quiet --yes 2>/dev/null")
  bench_compare "$src" "${cmds[@]}"
done
