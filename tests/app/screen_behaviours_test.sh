#!/usr/bin/env bash
# The screen-behaviours scene in one headless run (assets/Timelines/ScreenBehaviours.json): the
# game opens it by name, the object is detached at start, the delayed buttons unlock after their
# three seconds, the call-to-action labels itself, the activity strip starts and its first line
# is gone after crossing the screen, and nothing in the run warns or fails. The seed fixes the
# strip's draws.
set -u
bin="${VELDARRA_BUILD_DIR:?}/veldarra"
src="${VELDARRA_SOURCE_DIR:?}"
here="$(cd "$(dirname "$0")" && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export VELDARRA_DATA_DIR="$tmp/data"
VELDARRA_ASSETS="$src/assets" "$bin" --headless --stepped --scene ScreenBehaviours --seed 31 \
  --input "$src/assets/Timelines/ScreenBehaviours.json" --seconds 20 >"$tmp/out.log" 2>&1
rc=$?
PYTHONPATH="$here" python3 - "$tmp/out.log" "$rc" <<'PY'
import sys
import way_in_check

lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
_, failures = way_in_check.match_stages(lines, [
    ("feed on", r"✅ Sistema de notificaciones ACTIVADO$"),  # on loading, before the start line
    ("start", r"Veldarra started: ScreenBehaviours$"),
    ("detached", r"Objeto 'Badge' desparentado de 'Holder' y movido a la raíz de la escena\.$"),
    ("call to action", r"\[AnimatedUIManager\] Idioma cambiado a: English$"),
    ("unlocked", r"Botones activados después de 3 segundos$"),
    ("first line gone", r"Notificación destruida en x = 13\d\d(\.\d+)?$"),
    ("exit", r"Veldarra stopped$"),
])
failures += ["problem line: " + l for l in lines if l.startswith(("[error]", "[warning]"))]
if sys.argv[2] != "0":
    failures.append(f"exit code {sys.argv[2]}")
for f in failures:
    print("FAIL: " + f)
sys.exit(1 if failures else 0)
PY
