#!/usr/bin/env bash
# The second way into the game in one headless run, played by the committed input timeline:
# the menu reaches the rooms service's lobby and offers to play online; the older selector
# confirms the Carnotaurus with its second skin; the server list changes the region (the
# connection comes back in the new region) and joins the server "Valle Norte"; the loading
# screen opens "ValleyRoom", where the game manager places and configures the dinosaur, which
# wakes with the player kit (growth, minimap, death panel); the stick of its own HUD walks it and
# its "Growth" button opens the growth panel (the timeline waits for it, an error line if it never
# shows); the timeline quits with 0. Each stage must show in the log, in order.
set -u
. "$(dirname "$0")/way_in_lib.sh"
app_test_setup
returning_player "$VELDARRA_DATA_DIR"  # a guest past the tutorial

start=$(date +%s)
headless_run "$tmp/out.log" --scene MenuScene --input "$src/assets/Timelines/SecondWayIn.json" --seconds 60
rc=$?
took=$(( $(date +%s) - start ))
PYTHONPATH="$here" python3 - "$tmp/out.log" "$rc" "$took" <<'PY'
import sys
import way_in_check

# The stages, each a line after the one before.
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
    ("growth", r"\[Growth\] Sistema de crecimiento iniciado: ID CarnLP, "),
    ("minimap", r"Minimap activado para el jugador local: (Player\d{4})$"),
    ("death panel", r"\[DEATH\] DeathPanelManager inicializado para jugador local: (Player\d{4})$"),
    ("end of play", r"\[GameManager\] (Player\d{4}) termina la partida en \((.+), (.+), (.+)\)$"),
    ("exit", r"Veldarra stopped$"),
]
sys.exit(way_in_check.check(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), stages, "spawn", "end of play",
                                 ("selector", "configured", "minimap", "death panel", "end of play")))
PY
