#!/usr/bin/env bash
# A swimmer and a flier taken into the game in headless runs, each played by its committed input
# timeline: the free Ichthyosaurus is picked, connected, put on a water spawn point of
# "GameScene" and swum forward by the on-screen stick; the free Pteranodon is picked, connected,
# put on a land spawn point, and the stick with the Crouch button (a flier's climb) takes it off
# and flies it ahead. Each must move at least 10 m, and each timeline quits with 0.
set -u
. "$(dirname "$0")/way_in_lib.sh"
app_test_setup
fail=0

run() {  # timeline, class, player name, spawn kind ("acuático" or "terrestre"), minimum climb
  local timeline=$1
  returning_player "$tmp/$timeline"  # a guest past the tutorial
  VELDARRA_DATA_DIR="$tmp/$timeline" headless_run "$tmp/$timeline.log" --scene MenuScene \
    --input "$src/assets/Timelines/$timeline.json" --seconds 60
  local rc=$?
  PYTHONPATH="$here" python3 - "$tmp/$timeline.log" "$rc" "$@" <<'PY' || fail=1
import sys
import way_in_check
log, rc = sys.argv[1], int(sys.argv[2])
timeline, cls, name, kind, climb = sys.argv[3:8]
lines = open(log, encoding="utf-8").read().splitlines()
fail = False
def bad(what):
    global fail
    fail = True
    print(f"FAIL {timeline}: {what}")
stages = [
    ("selection", rf"\[PlayerSelection\] Player seleccionado: {name} \({cls}\)$"),
    ("hand-off", rf"\[PlayerSelection\] Cargando GameScene con {cls} \({kind}\)$"),
    ("spawn", rf"\[SPAWN\] {cls} creado en un spawn point {kind} en \((.+), (.+), (.+)\)$"),
    ("ready", r"Jugador listo en la partida\.$"),
    ("end of play", r"\[SPAWN\] (Player_\d{4}) termina la partida en \((.+), (.+), (.+)\)$"),
    ("exit", r"Veldarra stopped$"),
]
found, failures = way_in_check.match_stages(lines, stages, timeline)
for f in failures:
    bad(f)
if "spawn" in found and "end of play" in found:
    a = [float(v) for v in found["spawn"].groups()]
    b = [float(v) for v in found["end of play"].groups()[1:]]
    moved = sum((p - q) ** 2 for p, q in zip(a, b)) ** 0.5
    print(f"{'ok  ' if moved >= 10 else 'FAIL'} {timeline}: it moved {moved:.1f} m (from {a} to {b})")
    fail |= moved < 10
    if b[1] - a[1] < float(climb):
        bad(f"it climbed {b[1] - a[1]:.1f} m, want {climb}")
errors = [l for l in lines if l.startswith("[error]")]
if errors:
    bad("error lines: " + "; ".join(errors[:5]))
if rc != 0:
    bad(f"exit code {rc}")
sys.exit(1 if fail else 0)
PY
}

run SwimmerWayIn IchthyLP Ichthyosaurus "acuático" -5
run FlierWayIn PteraLP Pteranodon "terrestre" 5
exit $fail
