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
# should be cat. Prints MB/s, the ratio to cat and peak memory per command.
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
  printf '%-28s %10s %8s %12s\n' command "MB/s" "x cat" "peak MiB"
  local cat_mean=""
  for i in "${!cmds[@]}"; do
    local mean
    mean=$(python3 -c "import json,sys; print(json.load(open('$BENCH_DIR/result.json'))['results'][$i]['mean'])")
    [[ -n $cat_mean ]] || cat_mean=$mean
    rm -f "$dst"
    local peak=0
    if /usr/bin/time -f %M -o "$BENCH_DIR/peak" bash -c "${cmds[$i]}" >/dev/null 2>&1; then
      peak=$(tail -1 "$BENCH_DIR/peak")
    fi
    python3 - "$size" "$mean" "$cat_mean" "${peak:-0}" "${names[$i]}" <<'PY'
import sys
size, mean, cat, peak, name = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
print(f"{name:<28} {size / mean / 1e6:10.0f} {cat / mean:8.2f} {peak / 1024:12.1f}")
PY
  done
  rm -f "$dst"
}
