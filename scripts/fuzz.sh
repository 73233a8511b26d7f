#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ (or $FUZZ_BUILD_DIR) and
# runs each for $ZEMBAL_FUZZ_SECONDS seconds (default 60), $JOBS at a time
# (default: one per core). Arguments: the targets to run (default: all, as
# fuzz/targets.txt of the fuzz build lists them). The inputs found go to the
# build folder's fuzz/work/<target>/; an input that fails is kept in
# fuzz/artifacts/<target>/ and the script fails. Without clang it says so and
# does nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${ZEMBAL_FUZZ_SECONDS:-60}
parallel=${JOBS:-$(nproc)}

if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "fuzz: clang is not installed; the fuzz targets are not run"
  exit 0
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZEMBAL_FUZZ=ON -DZEMBAL_TESTS=OFF >/dev/null
cmake --build "$build" --target zembal_fuzzers -j"$parallel"

if (($#)); then
  targets=("$@")
else
  mapfile -t targets < <(grep -v '^$' "$build/fuzz/targets.txt")
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
logs=$build/fuzz/logs
mkdir -p "$logs"

run_one() { # TARGET
  local t=$1 dirs=()
  mkdir -p "$build/fuzz/work/$t" "$build/fuzz/artifacts/$t"
  dirs+=("$build/fuzz/work/$t")
  for d in "$here/fuzz/corpus/$t" "$here/fuzz/regressions/$t"; do
    [[ -d $d ]] && dirs+=("$d")
  done
  "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/artifacts/$t/" "${dirs[@]}" >"$logs/$t.log" 2>&1
  echo $? >"$logs/$t.rc"
}

for t in "${targets[@]}"; do
  [[ -x $build/bin/fuzz_$t ]] || { echo "fuzz: no target $t" >&2; exit 2; }
  rm -f "$logs/$t.rc"
done
for t in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= parallel)); do wait -n || true; done
  (set +e; run_one "$t") &
done
wait

failed=0
printf '%-14s %12s %10s %8s  %s\n' target runs exec/s new result
for t in "${targets[@]}"; do
  if [[ $(cat "$logs/$t.rc" 2>/dev/null) == 0 ]]; then result=ok; else result=FAILED; failed=1; fi
  stat() { sed -n "s/^stat::$1: *//p" "$logs/$t.log" | tail -n1; }
  printf '%-14s %12s %10s %8s  %s\n' "$t" "$(stat number_of_executed_units)" "$(stat average_exec_per_sec)" \
    "$(stat new_units_added)" "$result"
done
if ((failed)); then
  for t in "${targets[@]}"; do
    if grep -q -E '^==[0-9]+==|check failed|SUMMARY: ' "$logs/$t.log"; then
      echo "--- $t ($logs/$t.log)" >&2
      grep -E -A30 'ERROR: |check failed|runtime error' "$logs/$t.log" | head -n 60 >&2 || tail -n 40 "$logs/$t.log" >&2
      ls "$build/fuzz/artifacts/$t" >&2 || true
    fi
  done
  echo "fuzz: a target failed; keep its input in fuzz/regressions/<target>/ once it is mended" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds} s each; none failed"
