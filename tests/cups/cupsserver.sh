#!/usr/bin/env bash
# A private CUPS server for the printing tests.
#
#   cupsserver.sh start STATE_DIR
#       runs cupsd in the foreground of a background job, with its own
#       configuration, spool and logs in a new temporary folder and a socket
#       there as its only way in (no network port); adds the queue "zembal",
#       the server's default, whose device writes every copy of every job it
#       receives to a file of its own: OUT/job-<job id>-<copy>.pdf. Writes
#       STATE_DIR/cups.env (KEY=VALUE lines): ZEMBAL_CUPS_SERVER (the socket, a
#       value for CUPS_SERVER), ZEMBAL_CUPS_QUEUE, ZEMBAL_CUPS_OUT, and
#       ZEMBAL_CUPS_DIR and ZEMBAL_CUPS_PID for the stop. When the server
#       cannot start (cupsd needs root; cupsd or lpadmin missing; cupsd not
#       answering), the file holds ZEMBAL_CUPS_SKIP with the reason instead,
#       and the tests that need the server are skipped with it.
#   cupsserver.sh stop STATE_DIR
#       stops that server and removes its folder and the file. Stopping twice,
#       or with nothing started, is no error.
#
# A watchdog stops the server after ZEMBAL_CUPS_LIFETIME seconds (default 4
# hours) in case the stop step never runs.
set -euo pipefail

lifetime=${ZEMBAL_CUPS_LIFETIME:-14400}
queue=zembal
self=$(readlink -f "$0")

usage() { echo "usage: $0 start|stop STATE_DIR" >&2; exit 2; }

. "$(dirname -- "$self")/../fixture-scripts.sh"

remove_server() { # DIR PID
  local dir=$1 pid=${2:-}
  if [[ -n $pid ]] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "cupsd -f -c $dir/"; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  remove_own_folder "$dir" zembal-cups
}

stop_server() { # ENVFILE
  local file=$1
  stop_watchdog "$file" ZEMBAL_CUPS_WATCHDOG cupsserver.sh || return 0
  remove_server "$(value_of ZEMBAL_CUPS_DIR "$file")" "$(value_of ZEMBAL_CUPS_PID "$file")"
  rm -f -- "$file"
}

skip() { # ENVFILE REASON
  printf 'ZEMBAL_CUPS_SKIP=%s\n' "$2" >"$1"
  echo "no private CUPS server: $2"
  exit 0
}

start_server() { # STATE_DIR
  local state=$1 envfile=$1/cups.env
  mkdir -p -- "$state"
  stop_server "$envfile"
  [[ $(id -u) -eq 0 ]] || skip "$envfile" "cupsd needs to run as root, and these tests do not"
  local cupsd lpadmin lpstat
  cupsd=$(command -v cupsd || true)
  [[ -n $cupsd ]] || cupsd=/usr/sbin/cupsd
  lpadmin=$(command -v lpadmin || echo /usr/sbin/lpadmin)
  lpstat=$(command -v lpstat || echo /usr/bin/lpstat)
  [[ -x $cupsd && -x $lpadmin && -x $lpstat ]] || skip "$envfile" "cupsd, lpadmin or lpstat is not installed"
  [[ -d /usr/lib/cups/daemon ]] || skip "$envfile" "CUPS's helper programs are not in /usr/lib/cups/daemon"

  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/zembal-cups.XXXXXX")
  chmod 755 "$dir"
  trap 'remove_server "$dir"' EXIT
  mkdir -p "$dir"/{spool/tmp,cache,state,log,ppd,out,bin/backend}
  chmod 777 "$dir/out"
  ln -s /usr/lib/cups/daemon "$dir/bin/daemon"
  [[ -d /usr/lib/cups/notifier ]] && ln -s /usr/lib/cups/notifier "$dir/bin/notifier"

  # The device: every copy of a job to a file of its own, written whole and
  # then renamed, so a file that exists is complete.
  cat >"$dir/bin/backend/zfile" <<'BACKEND'
#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'file zfile "Unknown" "Zembal test file device"'
  exit 0
fi
out=${DEVICE_URI#zfile:}
tmp="$out/.job-$1"
if [ -n "$6" ]; then cat -- "$6" >"$tmp"; else cat >"$tmp"; fi || exit 1
copies=${4:-1}
n=1
while [ "$n" -le "$copies" ]; do
  cp -- "$tmp" "$out/.job-$1-$n" && mv -- "$out/.job-$1-$n" "$out/job-$1-$n.pdf" || exit 1
  n=$((n + 1))
done
rm -f -- "$tmp"
BACKEND
  chmod 700 "$dir/bin/backend/zfile"

  cat >"$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin $dir/bin
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root
CONF

  # cupsd runs in the foreground of a job of its own, holding none of the
  # caller's files.
  setsid "$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
  local pid=$!
  local up=""
  for _ in $(seq 1 100); do
    if [[ -S $dir/cups.sock ]] && CUPS_SERVER=$dir/cups.sock "$lpstat" -r >/dev/null 2>&1; then
      up=1
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -z $up ]]; then
    local reason
    reason=$(tail -n 3 "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null | tr '\n' ' ')
    remove_server "$dir" "$pid"
    trap - EXIT
    skip "$envfile" "cupsd did not answer on its socket: $reason"
  fi
  CUPS_SERVER=$dir/cups.sock "$lpadmin" -p "$queue" -E -v "zfile:$dir/out" -D "Zembal test queue" >/dev/null 2>&1
  CUPS_SERVER=$dir/cups.sock "$lpadmin" -d "$queue"

  setsid "$self" watchdog "$dir" "$pid" </dev/null >/dev/null 2>&1 &
  local watchdog=$!

  local tmp=$envfile.tmp
  cat >"$tmp" <<ENV
ZEMBAL_CUPS_SERVER=$dir/cups.sock
ZEMBAL_CUPS_QUEUE=$queue
ZEMBAL_CUPS_OUT=$dir/out
ZEMBAL_CUPS_DIR=$dir
ZEMBAL_CUPS_PID=$pid
ZEMBAL_CUPS_WATCHDOG=$watchdog
ENV
  mv -f -- "$tmp" "$envfile"
  trap - EXIT
  echo "CUPS server on $dir/cups.sock, queue $queue writing to $dir/out"
}

case ${1:-} in
  start) [[ $# -eq 2 ]] || usage; start_server "$2" ;;
  stop) [[ $# -eq 2 ]] || usage; stop_server "$2/cups.env" ;;
  watchdog) [[ $# -eq 3 ]] || usage; sleep "$lifetime"; remove_server "$2" "$3" ;;
  *) usage ;;
esac
