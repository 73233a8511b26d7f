#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR), with $JOBS jobs (default: one
# per core). Extra arguments go to CMake,
# for instance -DZEMBAL_SANITIZE=ON.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}"
