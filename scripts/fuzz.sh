#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, the address and undefined-behaviour
# sanitizers) and runs each for SECONDS on a copy of its seed corpus in fuzz/corpus/.
# Prints one line per target; exits non-zero when any target crashes, hangs or
# fails a check, and keeps the input that did it under build/fuzz/run/<target>/.
# Usage: scripts/fuzz.sh [SECONDS]   (default: 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"

scripts/setup.sh

# clang and its fuzzer runtime, when missing: try to build a do-nothing target.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
can_fuzz() {
  command -v clang++ >/dev/null &&
    printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' |
      clang++ -x c++ -fsanitize=fuzzer,address,undefined -o "$probe/probe" - 2>/dev/null
}
if ! can_fuzz; then
  echo "Installing: clang libclang-rt-dev"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-dev
  can_fuzz || { echo "clang cannot build a libFuzzer target" >&2; exit 1; }
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

run=build/fuzz/run
rm -rf "$run"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
failed=()
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  mkdir -p "$run/$name"
  cp -r "$corpus" "$run/$name/corpus"
  log="$run/$name.log"
  if "build/fuzz/bin/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -seed=1 \
      -artifact_prefix="$run/$name/" "$run/$name/corpus" >"$log" 2>&1; then
    # "#243984  DONE   cov: 516 ft: 1951 corp: 460/30Kb ..."
    read -r runs cov ft corp < <(awk '/DONE/ { sub("#", "", $1); print $1, $4, $6, $8 }' "$log" | tail -n 1) || true
    printf '%-16s ok      %9s runs  cov %-5s ft %-6s corpus %s\n' "$name" "$runs" "$cov" "$ft" "$corp"
  else
    failed+=("$name")
    printf '%-16s FAILED  see %s\n' "$name" "$log"
    grep -E 'check failed|ERROR|SUMMARY|runtime error|Test unit written|Base64' "$log" | head -n 20 | sed 's/^/    /'
  fi
done

if ((${#failed[@]})); then
  echo "Fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
