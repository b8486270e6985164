#!/usr/bin/env bash
# The start-up screen's version gate in the real game against a private database stack: the
# row equal to the build's version (or equal but for a stray blank) opens the main menu; a newer
# one shows the update-required panel, whose button opens the store page; a missing row, the
# stack down, or a server that never answers all let the player in.
set -u
. "$(dirname "$0")/../server/database_test_lib.sh"
bin="${VELDARRA_BUILD_DIR:?}/veldarra"
export VELDARRA_HEADLESS_URLS=1

stack_up

# run NAME [URL] [TIMELINE]: one headless run of the start-up scene; its log in $work/NAME.log.
run() {
  local name=$1 to=${2:-$url} timeline=${3:-quit}
  VELDARRA_DATA_DIR="$work/data-$name" VELDARRA_ASSETS="$root/assets" \
    "$bin" --headless --stepped --seconds 30 --input "$work/$timeline.json" \
    --database-url "$to" --database-key "$key" >"$work/$name.log" 2>&1
  expect_eq "$name: exit code" "$?" 0
}
expect_line() { # name, fixed text that must be in the log
  grep -qF -- "$2" "$work/$1.log" || fail "$1: no line '$2' in: $(tail -n 30 "$work/$1.log")"
  pass
}
expect_no_line() {
  if grep -qF -- "$2" "$work/$1.log"; then fail "$1: unexpected line '$2'"; else pass; fi
}
set_version() { owner_sql "$1" >/dev/null || fatal "could not set the version row"; }

# The bar fills in 3 s; a late answer is waited for at most 10.1 s more, and the screen completes
# half a second later, by 13.6 s. On the update-required panel its button is pressed.
echo '[ { "t": 14.0, "quit": 0 } ]' >"$work/quit.json"
echo '[ { "t": 14.0, "click": "Canvas/VersionPanel/UpdateButton" }, { "t": 14.5, "quit": 0 } ]' >"$work/update.json"
echo '[ { "t": 16.0, "quit": 0 } ]' >"$work/late.json"

set_version "UPDATE app_version SET version = '1.0'"
run equal
if grep -qF "Sin conexión a internet" "$work/equal.log"; then fatal "this machine reports no network: the check is not made"; fi
expect_line equal "StartupSimulator: versión del servidor '1.0', coincide: True"
expect_line equal "carga completa - versión del juego 1.0, versión del servidor '1.0', menú principal"

set_version "UPDATE app_version SET version = '1.0 '"
run blank
expect_line blank "StartupSimulator: versión del servidor '1.0', coincide: True"
expect_line blank ", menú principal"

set_version "UPDATE app_version SET version = '1.1'"
run older "$url" update
expect_line older "StartupSimulator: versión del servidor '1.1', coincide: False"
expect_line older "carga completa - versión del juego 1.0, versión del servidor '1.1', actualización requerida"
expect_line older '[Device] Headless: not opening "market://details?id=com.veldarra.game"'

set_version "DELETE FROM app_version"
run missing
expect_line missing "the version table may be empty, missing or not readable"
expect_line missing ", menú principal"
expect_no_line missing "actualización requerida"

# A server that takes the connection and never answers: the screen stops waiting.
python3 - "$work/silent.port" <<'PY' &
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
time.sleep(120)
PY
silent=$!
for _ in $(seq 50); do [[ -s "$work/silent.port" ]] && break; sleep 0.1; done
run silent "http://127.0.0.1:$(cat "$work/silent.port")" late
kill "$silent" 2>/dev/null
# Whichever ends first lets the player in: the screen's 10.1 s wait (game time) or the request's
# own 10 s time-out (real time, first on a loaded machine); the bar waited for it meanwhile.
expect_line silent "Waiting for version check... (1s)"
if ! grep -qF "Version check timeout! Proceeding without version check." "$work/silent.log"; then
  expect_line silent "StartupSimulator: Error checking version: Request timed out after 10 s"
fi
expect_line silent ", menú principal"
for name in equal blank older missing silent; do expect_no_line "$name" "[error]"; done

"$db/down" >/dev/null 2>&1 || fail "down failed"
run down
expect_line down "StartupSimulator: Error checking version: "
expect_line down ", menú principal"
finish
