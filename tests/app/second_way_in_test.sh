#!/usr/bin/env bash
# The second way into the game in one headless run, played by the committed input timeline:
# the menu reaches the rooms service's lobby and offers to play online; the older selector
# confirms the Carnotaurus with its second skin; the server list changes the region (the
# connection comes back in the new region) and joins the server "Valle Norte"; the loading
# screen opens "ValleyRoom", where the game manager places and configures the dinosaur and
# the scene's stick walks it; the timeline quits with 0. Each stage must show in the log, in
# order.
set -u
bin="${VELDARRA_BUILD_DIR:?}/veldarra"
src="${VELDARRA_SOURCE_DIR:?}"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
export VELDARRA_DATA_DIR="$tmp/data"  # a first start on this device

start=$(date +%s)
VELDARRA_ASSETS="$src/assets" "$bin" --headless --input "$src/assets/Timelines/SecondWayIn.json" --seconds 60 \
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

stages = [
    ("start", r"Veldarra started: MenuScene$"),
    ("rooms service", r"Connected to Master Server$"),
    ("selector", r"\[DinosaurSelection\] CarnLP elegido \(skin 1, ojos 0\) para (Player\d{4})$"),
    ("region", r"\[REGION\] Región cambiada a sa$"),
    ("reconnect", r"\[REGION\] Conectando a la región sa$"),
    ("lobby again", r"\[ServerSelection\] Conectado al servidor principal$"),
    ("server", r"\[ServerSelection\] Uniéndose al servidor Valle Norte\.\.\.$"),
    ("room", r"\[ServerSelection\] Unido a la sala\. Cargando\.\.\.$"),
    ("loading screen", r"\[LoadingScreen\] Cargando ValleyRoom$"),
    ("spawn", r"\[GameManager\] Dinosaurs/CarnLP creado en \((.+), (.+), (.+)\)$"),
    ("configured", r"\[GameManager\] Jugador configurado: (Player\d{4}), skin 1, ojos 0, tamaño 0\.5$"),
    ("end of play", r"\[GameManager\] (Player\d{4}) termina la partida en \((.+), (.+), (.+)\)$"),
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
names = {found[n].group(1) for n in ("selector", "configured", "end of play") if n in found}
if len(names) > 1:
    bad("the chosen, configured and playing names differ: " + ", ".join(sorted(names)))
errors = [l for l in lines if l.startswith("[error]")]
if errors:
    bad("error lines: " + "; ".join(errors[:5]))
if rc != 0:
    bad(f"exit code {rc}")
if took >= 50:
    bad(f"the timeline did not quit the game ({took} s)")
sys.exit(1 if fail else 0)
PY
