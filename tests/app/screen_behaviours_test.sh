#!/usr/bin/env bash
# The screen-behaviours scene in one headless run (assets/Timelines/ScreenBehaviours.json): the
# game opens it by name, the object is detached at start, the delayed buttons unlock after their
# three seconds, and nothing in the run warns or fails.
set -u
. "$(dirname "$0")/way_in_lib.sh"
app_test_setup
headless_run "$tmp/out.log" --scene ScreenBehaviours --input "$src/assets/Timelines/ScreenBehaviours.json" --seconds 20
rc=$?
PYTHONPATH="$here" python3 - "$tmp/out.log" "$rc" <<'PY'
import sys
import way_in_check

lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
_, failures = way_in_check.match_stages(lines, [
    ("start", r"Veldarra started: ScreenBehaviours$"),
    ("detached", r"Objeto 'Badge' desparentado de 'Holder' y movido a la raíz de la escena\.$"),
    ("unlocked", r"Botones activados después de 3 segundos$"),
    ("exit", r"Veldarra stopped$"),
])
failures += ["problem line: " + l for l in lines if l.startswith(("[error]", "[warning]"))]
if sys.argv[2] != "0":
    failures.append(f"exit code {sys.argv[2]}")
for f in failures:
    print("FAIL: " + f)
sys.exit(1 if failures else 0)
PY
