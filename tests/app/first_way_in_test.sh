#!/usr/bin/env bash
# The first way into the game in one headless run, played by the committed input timeline: the
# game starts on the selection screen, the free Carnotaurus is picked and connected, "GameScene"
# loads and puts it on a land spawn point as the local player, the on-screen stick walks it,
# and the timeline quits with 0. Each stage must show in the log, in order.
set -u
bin="${VELDARRA_BUILD_DIR:?}/veldarra"
src="${VELDARRA_SOURCE_DIR:?}"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
export VELDARRA_DATA_DIR="$tmp/data"  # a first start on this device: a guest, nothing bought

start=$(date +%s)
VELDARRA_ASSETS="$src/assets" "$bin" --headless --stepped --input "$src/assets/Timelines/FirstWayIn.json" --seconds 60 \
  >"$tmp/out.log" 2>&1
rc=$?
took=$(( $(date +%s) - start ))
python3 - "$tmp/out.log" "$rc" "$took" <<'PY'
import re, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
rc, took = int(sys.argv[2]), int(sys.argv[3])
fail = False
def bad(what):
    global fail
    fail = True
    print("FAIL: " + what)

# The stages, each a line after the one before.
stages = [
    ("start", r"Veldarra started: MenuScene$"),
    ("selection", r"\[PlayerSelection\] Player seleccionado: Carnotaurus \(CarnLP\)$"),
    ("hand-off", r"\[PlayerSelection\] Cargando GameScene con CarnLP \(terrestre\)$"),
    ("scene load", r"\[SPAWN\] Spawn points terrestres: 3, acuáticos: 2$"),
    ("stored choice", r"\[AQUATIC FINAL\] CarnLP es terrestre \(según la preferencia guardada\)$"),
    ("spawn", r"\[SPAWN\] CarnLP creado en un spawn point terrestre en \((.+), (.+), (.+)\)$"),
    ("local player", r"Configurando dinosaurio: (Player_\d{4}), AI: False, RandomSkin: True$"),
    ("ready", r"Jugador listo en la partida\.$"),
    ("end of play", r"\[SPAWN\] (Player_\d{4}) termina la partida en \((.+), (.+), (.+)\)$"),
    ("exit", r"Veldarra stopped$"),
]
found, at = {}, 0
for name, pattern in stages:
    for i in range(at, len(lines)):
        m = re.match(pattern, lines[i])
        if m:
            found[name], at = m, i + 1
            print(f"ok   {name}: {lines[i]}")
            break
    else:
        bad(f"no '{name}' line after line {at}")
if "spawn" in found and "end of play" in found:
    a = [float(v) for v in found["spawn"].groups()]
    b = [float(v) for v in found["end of play"].groups()[1:]]
    walked = ((b[0] - a[0]) ** 2 + (b[2] - a[2]) ** 2) ** 0.5
    print(f"{'ok  ' if walked > 5 else 'FAIL'} the stick walked it {walked:.1f} m (from {a} to {b})")
    fail |= walked <= 5
    if "local player" in found and found["local player"].group(1) != found["end of play"].group(1):
        bad("the dinosaur at the end is not the configured player")
errors = [l for l in lines if l.startswith("[error]")]
if errors:
    bad("error lines: " + "; ".join(errors[:5]))
if rc != 0:
    bad(f"exit code {rc}")
if took >= 50:
    bad(f"the timeline did not quit the game ({took} s)")
sys.exit(1 if fail else 0)
PY
