# Settings and helpers shared by up and down. Sourced, not run.
# shellcheck shell=bash disable=SC2034 # the settings are used by the scripts that source this

rooms_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Where the server's pid file and log live, and the loopback port it takes.
rooms_state="${VELDARRA_ROOMS_STATE:-$rooms_here/.state}"
[[ "$rooms_state" = /* ]] || rooms_state="$PWD/$rooms_state"
rooms_state="${rooms_state%/}"
rooms_port="${VELDARRA_ROOMS_PORT:-54340}"
rooms_pid_file="$rooms_state/server.pid"
rooms_log="$rooms_state/server.log"
rooms_env_file="$rooms_state/env"
rooms_lock="$rooms_state.lock"

rooms_say() { echo "$(basename "$0"): $*" >&2; }
rooms_die() { rooms_say "$*"; exit 1; }

rooms_check_settings() {
  if ! [[ "$rooms_port" =~ ^[0-9]+$ ]] || ((rooms_port < 1 || rooms_port > 65535)); then
    rooms_die "invalid port '$rooms_port'"
  fi
  [[ "$rooms_state" =~ ^[A-Za-z0-9/._+-]+$ ]] ||
    rooms_die "state directory '$rooms_state' must contain only letters, digits and / . _ + -"
}

# Serialises up and down on one state directory.
rooms_take_lock() {
  mkdir -p "$(dirname "$rooms_lock")"
  exec 9>>"$rooms_lock" || rooms_die "cannot open lock file $rooms_lock"
  flock -w 60 9 || rooms_die "another up or down on $rooms_state did not finish within 60 s"
}

# The pid of the running server of this state directory, or nothing. A pid file whose
# process is gone, or is not our server, does not count.
rooms_running_pid() {
  [[ -r "$rooms_pid_file" ]] || return 0
  local pid
  pid="$(cat "$rooms_pid_file")"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 0
  # A pid can be reused: by any process, or by the server of another state directory (tests
  # run many at once), which must never be stopped from here. So its command line must name this
  # state directory too.
  if kill -0 "$pid" 2>/dev/null &&
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$rooms_here/src/main.js $rooms_state "; then
    echo "$pid"
  fi
}

# True while process $1 runs (a zombie waiting for its parent to reap it has ended).
rooms_alive() {
  local state
  kill -0 "$1" 2>/dev/null || return 1
  state="$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$1/status" 2>/dev/null || true)"
  [[ -n "$state" && "$state" != Z && "$state" != X ]]
}

# True when the server answers its health route on 127.0.0.1:$1.
# rooms_healthy PORT [PID]: a rooms server answers on PORT (and it is process PID, when given:
# two tests that pick one port at once must not take each other's server for their own).
rooms_healthy() {
  local reply
  reply="$(
    exec 2>/dev/null
    exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
    printf 'GET /veldarra/health HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
    timeout 2 cat <&3
  )" || return 1
  [[ "$reply" == "HTTP/1.1 200"* ]] || return 1
  [[ -z "${2:-}" ]] || [[ "$(printf '%s' "$reply" | tail -n 1 | tr -d '\r')" == "ok $2" ]]
}
