# What the scripts of the test fixtures (tests/pg, tests/cups) share; they
# source it.

value_of() { # KEY FILE
  sed -n "s/^$1=//p" "$2" | head -n1
}

stop_watchdog() { # ENVFILE KEY SCRIPT
  # Ends the watchdog whose process number the file holds under KEY, only
  # while that process is still the script's watchdog: the number may have
  # gone to another process since. Fails when there is no file.
  local file=$1 key=$2 script=$3 watchdog
  [[ -f $file ]] || return 1
  watchdog=$(value_of "$key" "$file")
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
