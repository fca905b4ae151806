#!/usr/bin/env bash
# tabrino-cli reformat against cat, Miller and awk doing the same job on a seeded
# ~200 MB comma-delimited file: reordering, Upper Case, All Trim, a constant with
# merge references, #,##0.00, mm/dd/yy and a mask.
source "$(dirname "$0")/lib.sh"
bench_tools mlr:miller mawk:mawk
bench_build

SRC_CSV=$BENCH_DIR/reformat.csv
SPEC=$BENCH_DIR/reformat.asc
reformat_source "$SRC_CSV" 200000000
reformat_spec "$SPEC"

# Miller has no picture formats: dates are cut at "/" and amounts get two
# decimals without thousands separators, so its job is a little lighter.
MLR_JOB='d=splitnv($6,"/");$*={"1":$1,"2":toupper($3),"3":clean_whitespace($2),"4":$2." ".$3.", ".$5,"5":fmtnum($7,"%.2lf"),"6":fmtnum(d[1],"%02d")."/".fmtnum(d[2],"%02d")."/".fmtnum(d[3]%100,"%02d"),"7":substr($5,0,1)."-".substr($5,2,4),"8":$4}'

bench_compare "$SRC_CSV" \
  "cat" 'cat "$SRC" > "$DST"' \
  "tabrino-cli reformat" '"'"$CLI"'" reformat --quiet --spec "'"$SPEC"'" --output "$DST" "$SRC" 2>/dev/null' \
  "mawk (same job)" 'mawk -f "'"$ROOT"'/bench/peers/reformat.awk" "$SRC" > "$DST"' \
  "mlr --icsv --ocsv put" "mlr --icsv --ocsv --implicit-csv-header --headerless-csv-output --quote-all put '$MLR_JOB' \"\$SRC\" > \"\$DST\""
