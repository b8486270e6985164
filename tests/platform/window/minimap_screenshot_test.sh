#!/usr/bin/env bash
# "GameScene" in a window on a virtual display with the local player's minimap: a camera above the
# valley draws into the named texture that the minimap's picture shows. The same run without that
# camera (a copy of the assets with it taken out) leaves the picture one plain colour; the
# minimap's area must be flat there and not flat with the camera, so the check cannot pass
# without the valley drawn into the minimap.
set -u
. "$(dirname "$0")/display_lib.sh"
display_test_setup

cp -r "$src/assets" "$tmp/assets"
python3 - "$tmp/assets/Scenes/GameScene.json" <<'EOF' || bad "no minimap camera in GameScene"
import json, sys
path = sys.argv[1]
scene = json.load(open(path))
before = len(scene["objects"])
scene["objects"] = [o for o in scene["objects"] if o.get("name") != "MinimapCamera"]
json.dump(scene, open(path, "w"))
sys.exit(0 if len(scene["objects"]) == before - 1 else 1)
EOF

shoot() {  # asset dir, screenshot
  VELDARRA_DATA_DIR="$tmp/data-$(basename "$2" .png)" display "$bin" --assets "$1" --scene GameScene --stepped \
    --seconds 4 --screenshot "$2" >"$2.log" 2>&1
  local rc=$?
  [ "$rc" -eq 0 ] || bad "$2: exited $rc: $(tail -n 20 "$2.log")"
  grep -q "Minimap activado para el jugador local: " "$2.log" || bad "$2: the minimap did not start on the player"
  grep "^\[error\]" "$2.log" && bad "$2: error lines"
  [ -f "$2" ] || bad "no screenshot $2"
}
shoot "$src/assets" "$tmp/minimap.png"
shoot "$tmp/assets" "$tmp/blank.png"
cp "$tmp/minimap.png" "$build/window_test_minimap.png" 2>/dev/null
cp "$tmp/blank.png" "$build/window_test_minimap_blank.png" 2>/dev/null

# The minimap sits at the bottom, between the stick and the buttons (160 px from x 330, its
# bottom 16 px above the screen's); the strip above the player's icon shows the valley.
strip=(335 548 150 62)
[ -f "$tmp/minimap.png" ] && { check "$tmp/minimap.png" size 1280 720 -- spread "${strip[@]}" 3 || fail=1; }
[ -f "$tmp/blank.png" ] && { check "$tmp/blank.png" size 1280 720 -- flat "${strip[@]}" 1 || fail=1; }
exit $fail
