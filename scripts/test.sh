#!/usr/bin/env bash
# Installs what is missing, checks that the sources are formatted
# (scripts/format.sh --check), builds, and runs the whole test suite (SQLite
# and a throwaway PostgreSQL cluster that the tests start themselves).
# ZEMBAL_SANITIZE=1 builds and runs it under ASan and UBSan in build-asan/.
# Then each fuzz target runs for $ZEMBAL_FUZZ_SECONDS seconds (default 20) in
# a clang build of its own beside the build folder (scripts/fuzz.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/format.sh" --check
if [[ "${ZEMBAL_SANITIZE:-0}" == 1 ]]; then
  export BUILD_DIR=${BUILD_DIR:-$here/build-asan}
  "$here/scripts/build.sh" -DZEMBAL_SANITIZE=ON
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
else
  export BUILD_DIR=${BUILD_DIR:-$here/build}
  "$here/scripts/build.sh"
fi
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure -j"${JOBS:-$(nproc)}" --timeout 600
ZEMBAL_FUZZ_SECONDS=${ZEMBAL_FUZZ_SECONDS:-20} FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-${BUILD_DIR%/}-fuzz} \
  bash "$here/scripts/fuzz.sh"
