#!/usr/bin/env bash
# Installs what is missing, builds, and starts the host program with the module.
# Arguments go to zembal-host (see zembal-host --help).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
export BUILD_DIR=${BUILD_DIR:-$here/build}
"$here/scripts/build.sh"
exec "$BUILD_DIR/bin/zembal-host" "$@"
