#!/usr/bin/env bash
# The lake of "GameScene" in a window on a virtual display: the free Ichthyosaurus is picked and
# connected, so the camera follows it on the lake, and the water mirrors the shore and the sky.
# The same run with the lake's reflection switched off (a copy of the assets whose water plane has
# "enableReflection": false) shows the water as one flat colour; the water region must be flat
# there and not flat with the reflection, so the check cannot pass without the reflection.
set -u
. "$(dirname "$0")/display_lib.sh"
display_test_setup

# Pick the swimmer and connect; it is put on one of the lake's water points.
cat >"$tmp/lake.json" <<'EOF'
[
  { "t": 1.0, "click": "Canvas/SelectionPanel/Roster/Ichthyosaurus" },
  { "t": 1.5, "click": "Canvas/SelectionPanel/Info/ConnectButton" }
]
EOF

# The assets without the reflection: the same files, the water plane's reflection off.
cp -r "$src/assets" "$tmp/assets"
python3 - "$tmp/assets/Scenes/GameScene.json" <<'EOF' || bad "no water plane in GameScene"
import json, sys
path = sys.argv[1]
scene = json.load(open(path))
found = 0
def walk(objects):
    global found
    for o in objects:
        for c in o.get("components", []):
            if c.get("type") == "ZelmorWater_Professional":
                c["enableReflection"] = False
                found += 1
        walk(o.get("children", []))
walk(scene["objects"])
json.dump(scene, open(path, "w"))
sys.exit(0 if found else 1)
EOF

shoot() {  # asset dir, screenshot
  VELDARRA_DATA_DIR="$tmp/data-$(basename "$2" .png)" display "$bin" --assets "$1" --stepped --scene MenuScene --input "$tmp/lake.json" \
    --seconds 4 --screenshot "$2" >"$2.log" 2>&1
  local rc=$?
  [ "$rc" -eq 0 ] || bad "$2: exited $rc: $(tail -n 20 "$2.log")"
  grep -q "Jugador listo en la partida." "$2.log" || bad "$2: the swimmer was not made ready"
  grep -q "creado en un spawn point acuático" "$2.log" || bad "$2: the swimmer was not put on the lake"
  grep "^\[error\]" "$2.log" && bad "$2: error lines"
  [ -f "$2" ] || bad "no screenshot $2"
}
shoot "$src/assets" "$tmp/lake.png"
shoot "$tmp/assets" "$tmp/flat.png"
cp "$tmp/lake.png" "$build/window_test_lake.png" 2>/dev/null

# The water right of the swimmer, below the far shore and above the buttons (water from either
# water point). With the reflection it shows the mirrored sky and shore.
water=(700 330 300 190)
[ -f "$tmp/lake.png" ] && { check "$tmp/lake.png" size 1280 720 -- spread "${water[@]}" 2 || fail=1; }
[ -f "$tmp/flat.png" ] && { check "$tmp/flat.png" size 1280 720 -- flat "${water[@]}" 2 || fail=1; }
exit $fail
