#!/usr/bin/env bash
# Runs side by side in one state folder, as two CTest runs in one build
# folder: a run's start leaves the cluster of a run still going, and stops
# the one of a run that ended without its stop.
#   pgcluster_runs_test.sh PGCLUSTER_SCRIPT
set -euo pipefail
script=$1
root=$(mktemp -d "${TMPDIR:-/tmp}/zembal-pg-runs.XXXXXX")
sleep 600 &
alive=$!
(exit 0) &
ended=$!
wait "$ended"
cleanup() {
  for run in "$root"/run-*; do bash "$script" stop "$run" >/dev/null 2>&1 || true; done
  kill "$alive" 2>/dev/null || true
  rm -rf -- "$root"
}
trap cleanup EXIT

answers() { # RUN
  local port
  port=$(sed -n 's/^ZEMBAL_PG_PORT=//p' "$1/pg.env" 2>/dev/null)
  [[ -n $port ]] && pg_isready -q -h 127.0.0.1 -p "$port"
}

bash "$script" start "$root/run-$ended" >/dev/null
ended_port=$(sed -n 's/^ZEMBAL_PG_PORT=//p' "$root/run-$ended/pg.env")
bash "$script" start "$root/run-$alive" >/dev/null
bash "$script" start "$root/run-$$" >/dev/null

answers "$root/run-$alive" || { echo "the second run's start stopped the first run's cluster" >&2; exit 1; }
answers "$root/run-$$" || { echo "the second run's cluster does not answer" >&2; exit 1; }
if [[ -d $root/run-$ended ]] || pg_isready -q -h 127.0.0.1 -p "$ended_port"; then
  echo "the cluster of a run that ended was left running" >&2
  exit 1
fi
bash "$script" stop "$root/run-$$"
[[ ! -e $root/run-$$ ]] || { echo "stop left the run's folder" >&2; exit 1; }
answers "$root/run-$alive" || { echo "one run's stop stopped the other's cluster" >&2; exit 1; }
echo "runs kept apart"
