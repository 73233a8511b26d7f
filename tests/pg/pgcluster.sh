#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests.
#
#   pgcluster.sh start STATE_DIR
#       creates a cluster in a new temporary folder, starts it on a free port of
#       127.0.0.1 only, creates a role with a password (LOGIN, CREATEDB) and a
#       database owned by it, and writes the connection details to
#       STATE_DIR/pg.env (KEY=VALUE lines, mode 0600). A cluster that an earlier
#       run left behind in STATE_DIR is stopped and removed first; so are those
#       of the folders run-<pid> beside a STATE_DIR named run-<pid> whose
#       process has ended.
#   pgcluster.sh stop STATE_DIR
#       stops the cluster named in STATE_DIR/pg.env and removes its folder,
#       the file and STATE_DIR when it is left empty. Stopping twice, or with nothing started, is no error.
#
# initdb refuses to run as root: as root, every server command runs as the
# unprivileged "postgres" user of Debian's package (runuser); otherwise as the
# calling user. A watchdog stops the cluster after ZEMBAL_PG_LIFETIME seconds
# (default 4 hours) in case the stop step never runs.
set -euo pipefail

pgbin=${ZEMBAL_PG_BIN:-/usr/lib/postgresql/15/bin}
lifetime=${ZEMBAL_PG_LIFETIME:-14400}
self=$(readlink -f "$0")

usage() { echo "usage: $0 start|stop STATE_DIR" >&2; exit 2; }

as_pg() {
  if [[ $(id -u) -eq 0 ]]; then
    (cd / && runuser -u postgres -- "$@")
  else
    (cd / && "$@")
  fi
}

. "$(dirname -- "$self")/../fixture-scripts.sh"

remove_cluster() { # DATA
  local data=$1
  [[ -n $data && -d $data ]] || return 0
  if [[ -f $data/db/postmaster.pid ]]; then
    # A fast stop ends the sessions and waits for every server process.
    as_pg "$pgbin/pg_ctl" -D "$data/db" -m fast -w -t 30 stop >/dev/null 2>&1 \
      || as_pg "$pgbin/pg_ctl" -D "$data/db" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
  fi
  remove_own_folder "$data" zembal-pg
}

stop_cluster() { # ENVFILE
  local file=$1
  stop_watchdog "$file" ZEMBAL_PG_WATCHDOG pgcluster.sh || return 0
  remove_cluster "$(value_of ZEMBAL_PG_DATA "$file")"
  rm -f -- "$file"
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# The clusters of runs whose process has ended without stopping them: the
# folders run-<pid> beside STATE_DIR.
stop_ended_runs() { # STATE_DIR
  local state=$1 other pid
  [[ $(basename -- "$state") =~ ^run-[0-9]+$ ]] || return 0
  for other in "$(dirname -- "$state")"/run-*; do
    [[ -d $other && $other != "$state" ]] || continue
    pid=${other##*/run-}
    [[ $pid =~ ^[0-9]+$ && ! -e /proc/$pid ]] || continue
    stop_cluster "$other/pg.env"
    rmdir -- "$other" 2>/dev/null || true
  done
}

start_cluster() { # STATE_DIR
  local state=$1 envfile=$1/pg.env
  mkdir -p -- "$state"
  stop_cluster "$envfile"
  stop_ended_runs "$state"
  [[ -x $pgbin/initdb ]] || { echo "PostgreSQL server binaries not found in $pgbin" >&2; exit 1; }

  local data
  data=$(mktemp -d "${TMPDIR:-/tmp}/zembal-pg.XXXXXX")
  chmod 700 "$data"
  if [[ $(id -u) -eq 0 ]]; then chown postgres:postgres "$data"; fi
  # Whatever fails from here on leaves nothing behind.
  trap 'remove_cluster "$data"' EXIT

  as_pg "$pgbin/initdb" -D "$data/db" -U postgres -E UTF8 --locale=C.UTF-8 \
      --auth-local=trust --auth-host=scram-sha-256 --no-sync --no-instructions \
      >"$data/initdb.log" 2>&1 || { cat "$data/initdb.log" >&2; exit 1; }
  as_pg cp "$data/db/postgresql.conf" "$data/db/postgresql.conf.orig"

  local port="" candidate
  for _ in $(seq 1 20); do
    candidate=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    port_in_use "$candidate" && continue
    as_pg sh -c "cp '$data/db/postgresql.conf.orig' '$data/db/postgresql.conf' && cat >>'$data/db/postgresql.conf'" <<CONF
listen_addresses = '127.0.0.1'
port = $candidate
unix_socket_directories = '$data'
max_connections = 200
fsync = off
synchronous_commit = off
full_page_writes = off
CONF
    if as_pg "$pgbin/pg_ctl" -D "$data/db" -l "$data/server.log" -w -t 60 start >/dev/null 2>&1; then
      port=$candidate
      break
    fi
  done
  [[ -n $port ]] || { echo "could not start PostgreSQL on a free port" >&2; cat "$data/server.log" >&2 || true; exit 1; }

  local user=zembal db=zembal password
  password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  as_pg "$pgbin/psql" -q -X -v ON_ERROR_STOP=1 -h "$data" -p "$port" -U postgres -d postgres >/dev/null <<SQL
CREATE ROLE $user LOGIN CREATEDB PASSWORD '$password';
CREATE DATABASE $db OWNER $user;
SQL

  # The watchdog runs in a session of its own and holds none of the caller's files.
  setsid "$self" watchdog "$data" </dev/null >/dev/null 2>&1 &
  local watchdog=$!

  local tmp=$envfile.tmp
  (umask 077 && cat >"$tmp") <<ENV
ZEMBAL_PG_HOST=127.0.0.1
ZEMBAL_PG_PORT=$port
ZEMBAL_PG_DB=$db
ZEMBAL_PG_USER=$user
ZEMBAL_PG_PASSWORD=$password
ZEMBAL_PG_DATA=$data
ZEMBAL_PG_WATCHDOG=$watchdog
ENV
  mv -f -- "$tmp" "$envfile"
  trap - EXIT
  echo "PostgreSQL cluster on 127.0.0.1:$port in $data"
}

[[ $# -eq 2 ]] || usage
case $1 in
  start) start_cluster "$2" ;;
  stop) stop_cluster "$2/pg.env"; rmdir -- "$2" 2>/dev/null || true ;;
  watchdog) sleep "$lifetime"; remove_cluster "$2" ;;
  *) usage ;;
esac
