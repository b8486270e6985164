#!/usr/bin/env bash
# Leaving the game through the pause menu in one headless run (assets/Timelines/PauseExit.json):
# Escape opens the pause, the exit is confirmed, the countdown runs out and the menu scene is
# back (its selection screen starts again), in that order. The run is seeded (headless_run):
# wild carnivores roam the game scene, and a draw that sends one onto the baby player before
# the countdown ends would end the run on the death panel instead.
set -u
. "$(dirname "$0")/way_in_lib.sh"
app_test_setup
returning_player "$VELDARRA_DATA_DIR"  # a guest past the tutorial
headless_run "$tmp/out.log" --scene MenuScene --input "$src/assets/Timelines/PauseExit.json" --seconds 60
rc=$?
python3 - "$tmp/out.log" "$rc" <<'PY'
import sys
log = open(sys.argv[1], encoding="utf-8").read().splitlines()
if sys.argv[2] != "0":
    sys.exit(f"the run ended with {sys.argv[2]}:\n" + "\n".join(log[-30:]))
died = [l for l in log if "ha muerto" in l]
if died:
    sys.exit(f"the player was killed before leaving ({died[0]}); the seeded draw changed:\n" + "\n".join(log[-30:]))
stages = ["Jugador listo en la partida.", "] Pausa abierta", "] Saliendo al menú principal...",
          "[PlayerSelectionManager] Idioma del sistema detectado"]
at = 0
for stage in stages:
    found = next((i for i in range(at, len(log)) if stage in log[i]), None)
    if found is None:
        sys.exit(f"missing after line {at}: {stage!r}\n" + "\n".join(log[-30:]))
    at = found + 1
print("pause exit: menu reached")
PY
