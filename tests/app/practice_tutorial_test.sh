#!/usr/bin/env bash
# The practice tutorial in one headless run, played by assets/Timelines/PracticeTutorial.json on
# a first start: the menu offers only the tutorial; the practice scene opens in its offline room,
# teaches its seven lessons one after the other, shows the finish button after the closing
# message and records the completion; back in the menu the completion message shows once and a
# Space dismisses it for the play button. A second start of the same device offers the play
# button at once. Each stage must show in the log, in order.
set -u
. "$(dirname "$0")/way_in_lib.sh"
app_test_setup  # a first start on this device

start=$(date +%s)
headless_run "$tmp/first.log" --scene MenuScene --input "$src/assets/Timelines/PracticeTutorial.json" --seconds 120
rc=$?
took=$(( $(date +%s) - start ))
# The same device again, without input: only the menu's first seconds.
headless_run "$tmp/second.log" --scene MenuScene --seconds 2
rc2=$?
PYTHONPATH="$here" python3 - "$tmp/first.log" "$rc" "$took" "$tmp/second.log" "$rc2" <<'PY'
import sys
import way_in_check

first, rc, took, second, rc2 = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
lessons = ["MoveCamera", "MoveJoystick", "Sleep", "Run", "Jump", "Roar", "Attack"]
stages = [
    ("start", r"Veldarra started: MenuScene$"),
    ("gate: tutorial only", r"\[TUTORIAL\] Estado cargado: completado=False, primera vuelta=False$"),
    ("tutorial button", r"\[TUTORIAL\] Cargando TutorialScene$"),
    ("practice scene", r"\[TutorialManager\] Iniciando tutorial$"),
    ("offline room", r"\[OfflineMode\] Creando sala local TutorialRoom$"),
]
for i, name in enumerate(lessons, 1):
    stages.append((f"lesson {i}", rf"\[TutorialManager\] Lección {i} de 7: {name}$"))
    stages.append((f"lesson {i} done", rf"\[TutorialManager\] Lección {i} completada$"))
stages += [
    ("finish button", r"\[TutorialManager\] Tutorial terminado; botón de finalizar visible$"),
    ("completion stored",
     r"\[TUTORIAL\] Tutorial marcado como completado\. TutorialCompleted=1, FirstTimeBackFromTutorial=1$"),
    ("return", r"\[TutorialManager\] Cargando escena: MenuScene$"),
    ("menu again", r"\[TUTORIAL\] Estado cargado: completado=True, primera vuelta=True$"),
    ("message dismissed", r"\[TUTORIAL\] Mensaje de tutorial completado cerrado$"),
    ("play button", r"\[TUTORIAL\] Botón de jugar presionado$"),
    ("exit", r"Veldarra stopped$"),
]
failed = way_in_check.check(first, rc, took, stages, None, None)
lines = open(second, encoding="utf-8").read().splitlines()
_, failures = way_in_check.match_stages(lines, [
    ("second start", r"Veldarra started: MenuScene$"),
    ("gate: play only", r"\[TUTORIAL\] Estado cargado: completado=True, primera vuelta=False$"),
], "second run")
if rc2 != 0:
    failures.append(f"second run: exit code {rc2}")
for f in failures:
    print("FAIL: " + f)
sys.exit(1 if failed or failures else 0)
PY
