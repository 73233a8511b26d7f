# What the scripts of the test fixtures (tests/pg, tests/cups) share; they
# source it.

value_of() { # KEY FILE
  sed -n "s/^$1=//p" "$2" | head -n1
}

stop_watchdog() { # PID SCRIPT
  # Only while the process is still that script's watchdog: the number may
  # have gone to another process since.
  local watchdog=$1 script=$2
  if [[ -n $watchdog ]] && tr '\0' ' ' <"/proc/$watchdog/cmdline" 2>/dev/null | grep -q "$script watchdog"; then
    kill -- "-$watchdog" 2>/dev/null || kill -- "$watchdog" 2>/dev/null || true
  fi
}

remove_own_folder() { # DIR PREFIX
  # Only a folder that the script made, named PREFIX.*.
  local dir=$1 prefix=$2
  case $(basename -- "${dir:-none}") in
    "$prefix".*) rm -rf -- "$dir" ;;
  esac
}
