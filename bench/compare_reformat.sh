#!/usr/bin/env bash
# tabrino-cli reformat against cat, Miller and awk doing the same job on a seeded
# ~200 MB comma-delimited file: reordering, Upper Case, All Trim, a constant with
# merge references, #,##0.00, mm/dd/yy and a mask.
source "$(dirname "$0")/lib.sh"
bench_tools mlr:miller mawk:mawk
bench_build

SRC_CSV=$BENCH_DIR/reformat.csv
SPEC=$BENCH_DIR/reformat.asc
if [[ ! -s $SRC_CSV ]]; then
  python3 - "$SRC_CSV" <<'PY'
import random, sys
random.seed(1997)
first = ["Anna", " Ben", "Carla  Maria", "Dieter ", "Eva", "Farid", "Greta", "Hugo", "Ines", "Jonas"]
last = ["Smith", "Jones", "meyer", "O'Brien", "Van Dyke", "Garcia", "Nguyen", "Rossi"]
streets = ["Main Street", "High St.", "Elm Road", "Station Square", "Mill Lane, Unit 4"]
out = open(sys.argv[1], "w", newline="")
size = 0
n = 0
while size < 200_000_000:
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
fi
printf '1  Id\t\t\r\n3  Last\t\tUpper Case\r\n2  First\t\tAll Trim\r\n\t[2] [3], [5]\t\r\n7  Amount\t\t#,##0.00\r\n6  Date\t\tmm/dd/yy\r\n5  Zip\t\tMASK=[1][2]-[3][4][5]\r\n4  Address\t\t\r\n' > "$SPEC"

# Miller has no picture formats: dates are cut at "/" and amounts get two
# decimals without thousands separators, so its job is a little lighter.
MLR_JOB='d=splitnv($6,"/");$*={"1":$1,"2":toupper($3),"3":clean_whitespace($2),"4":$2." ".$3.", ".$5,"5":fmtnum($7,"%.2lf"),"6":fmtnum(d[1],"%02d")."/".fmtnum(d[2],"%02d")."/".fmtnum(d[3]%100,"%02d"),"7":substr($5,0,1)."-".substr($5,2,4),"8":$4}'

bench_compare "$SRC_CSV" \
  "cat" 'cat "$SRC" > "$DST"' \
  "tabrino-cli reformat" '"'"$CLI"'" reformat --quiet --spec "'"$SPEC"'" --output "$DST" "$SRC" 2>/dev/null' \
  "mawk (same job)" 'mawk -f "'"$ROOT"'/bench/peers/reformat.awk" "$SRC" > "$DST"' \
  "mlr --icsv --ocsv put" "mlr --icsv --ocsv --implicit-csv-header --headerless-csv-output --quote-all put '$MLR_JOB' \"\$SRC\" > \"\$DST\""
