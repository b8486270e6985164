#!/usr/bin/env bash
# "GameScene" in a window on a virtual display, once with shadows and grass off and once with
# the highest levels stored in the device's preferences: the game applies the stored levels at
# start, and the ground around the dinosaur must look different (grass blades, the shadow
# under it), while the lowest levels leave the bare ground.
set -u
. "$(dirname "$0")/display_lib.sh"
display_test_setup

shoot() {  # shadow level, grass level, screenshot
  local data="$tmp/data-$1-$2"
  mkdir -p "$data"
  python3 - "$data/prefs.sqlite3" "$1" "$2" <<'PY' || bad "could not write the preferences"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)")
db.execute("INSERT OR REPLACE INTO prefs VALUES ('ShadowQuality', 0, ?)", (int(sys.argv[2]),))
db.execute("INSERT OR REPLACE INTO prefs VALUES ('GrassQuality', 0, ?)", (int(sys.argv[3]),))
db.commit()
PY
  VELDARRA_DATA_DIR="$data" display "$bin" --scene GameScene --stepped --seconds 3 --screenshot "$3" >"$3.log" 2>&1
  local rc=$?
  [ "$rc" -eq 0 ] || bad "$3: exited $rc: $(tail -n 20 "$3.log")"
  grep -q "Configuración de hierba aplicada: $4 - Distancia: $5m" "$3.log" || bad "$3: the stored grass level was not applied"
  [ -f "$3" ] || bad "no screenshot $3"
}
shoot 0 0 "$tmp/low.png" Desactivado 0
shoot 3 4 "$tmp/high.png" Ultra 400
cp "$tmp/low.png" "$build/window_test_graphics_low.png" 2>/dev/null
cp "$tmp/high.png" "$build/window_test_graphics_high.png" 2>/dev/null

if [ -f "$tmp/low.png" ] && [ -f "$tmp/high.png" ]; then
  # The ground below and around the dinosaur (the lower half of the picture, under the HUD's
  # row of buttons): many pixels change between the two levels.
  python3 - "$here" "$tmp/low.png" "$tmp/high.png" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[1])
from png_check import read_png, area
_, _, low = read_png(sys.argv[2])
_, _, high = read_png(sys.argv[3])
a, b = area(low, 200, 380, 880, 150), area(high, 200, 380, 880, 150)
changed = sum(1 for p, q in zip(a, b) if max(abs(p[k] - q[k]) for k in range(3)) > 24)
print(f"{changed} of {len(a)} ground pixels differ between the lowest and highest levels")
sys.exit(0 if changed >= 2000 else 1)
PY
fi
exit "$fail"
