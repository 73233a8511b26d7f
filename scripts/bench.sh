#!/usr/bin/env bash
# Builds the benchmarks (Release, -DZEMBAL_BENCH=ON) into build-bench/ (or
# $BUILD_DIR), runs every bin/*_bench with each benchmark repeated
# $BENCH_REPETITIONS times (default 3), and prints one table of the minimum
# and median of each. Arguments go to every benchmark, for instance
# --benchmark_filter=Choose. Benchmarks assert nothing: they print figures.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
export BUILD_DIR=${BUILD_DIR:-$here/build-bench}
BUILD_TYPE=Release "$here/scripts/build.sh" -DZEMBAL_BENCH=ON -DZEMBAL_TESTS=OFF
export QT_QPA_PLATFORM=offscreen
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for bench in "$BUILD_DIR"/bin/*_bench; do
  name=$(basename "$bench")
  echo "== $name" >&2
  "$bench" --benchmark_repetitions="${BENCH_REPETITIONS:-3}" --benchmark_out="$out/$name.json" \
    --benchmark_out_format=json "$@" >&2
done
python3 "$here/scripts/bench_table.py" "$out"/*.json
