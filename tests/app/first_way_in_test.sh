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
VELDARRA_ASSETS="$src/assets" "$bin" --headless --input "$src/assets/Timelines/FirstWayIn.json" --seconds 60 \
  >"$tmp/out.log" 2>&1
rc=$?
took=$(( $(date +%s) - start ))
PYTHONPATH="$(dirname "$0")" python3 - "$tmp/out.log" "$rc" "$took" <<'PY'
import sys
import way_in_check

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
sys.exit(way_in_check.check(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), stages, "spawn", "end of play",
                                 ("local player", "end of play")))
PY
