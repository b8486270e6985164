# The start every headless app test shares: the game in $bin, the source tree in $src, this
# folder in $here, and a temporary folder $tmp (removed on exit) whose data/ is the device's
# data directory.
#   app_test_setup
app_test_setup() {
  bin="${VELDARRA_BUILD_DIR:?}/veldarra"
  src="${VELDARRA_SOURCE_DIR:?}"
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  export VELDARRA_DATA_DIR="$tmp/data"
}

# One headless run of the game on the stepped clock with a fixed seed, its output in LOG: the
# spawn points, skins and the wild creatures' choices are drawn from the seed, so a scripted run
# plays alike every time, however loaded the machine is. Returns the game's exit code.
#   headless_run LOG ARGUMENTS...
headless_run() {
  local log="$1"
  shift
  VELDARRA_ASSETS="$src/assets" "$bin" --headless --stepped --seed 7 "$@" >"$log" 2>&1
}

# The first way into the game in one headless run, played by a committed input timeline: the
# menu's play button opens the selection screen, a free dinosaur is picked and connected, "GameScene"
# loads and puts it on a land spawn point as the local player, the on-screen stick walks it,
# and the timeline quits with 0. Each stage must show in the log, in order (way_in_check.py).
#   way_in TIMELINE PLAYER_NAME TEMPLATE MIN_METRES
way_in() {
  local timeline="$1" player="$2" template="$3" metres="$4"
  local bin="${VELDARRA_BUILD_DIR:?}/veldarra" src="${VELDARRA_SOURCE_DIR:?}" here
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  local tmp start rc took
  tmp=$(mktemp -d)
  # A guest with nothing bought, past the tutorial (returning_player).
  export VELDARRA_DATA_DIR="$tmp/data"
  returning_player "$VELDARRA_DATA_DIR"
  start=$(date +%s)
  headless_run "$tmp/out.log" --scene MenuScene --input "$src/assets/Timelines/$timeline" --seconds 60
  rc=$?
  took=$(( $(date +%s) - start ))
  PYTHONPATH="$here" python3 - "$tmp/out.log" "$rc" "$took" "$player" "$template" "$metres" <<'PY'
import sys
import way_in_check

log, rc, took, player, template, metres = sys.argv[1:7]
sys.exit(way_in_check.check(log, int(rc), int(took), way_in_check.first_way_stages(player, template), "spawn",
                            "end of play", ("local player", "end of play"), float(metres)))
PY
  rc=$?
  rm -rf "$tmp"
  return $rc
}

# Makes the data directory DIR a device whose player has finished the practice tutorial and
# seen the menu walkthrough: the menu opens on its play button (way_in_check.returning_player).
#   returning_player DIR
returning_player() {
  PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)" python3 -c \
    'import sys, way_in_check; way_in_check.returning_player(sys.argv[1])' "$1"
}
