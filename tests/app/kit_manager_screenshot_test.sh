#!/usr/bin/env bash
# The developer overlay of "KitManagerDemo" in a window on a virtual display, on a stepped clock
# (the frames, not the machine's speed, set when each step lands): Escape shows the panel, the
# "Creatures" tab opens its list, the spawn section opens and a Triceratops is spawned. The
# panel then shows the list and the templates, and the followed creature's status bars are
# drawn from the icon atlas (its red health icon among them).
set -u
. "${VELDARRA_SOURCE_DIR:?}/tests/platform/window/display_lib.sh"
display_test_setup
cat >"$tmp/overlay.json" <<'TIMELINE'
[
  { "t": 0.1, "press": "Escape" },
  { "t": 0.3, "guiButton": "Creatures" },
  { "t": 0.5, "guiButton": "Browse : 1/4" },
  { "t": 0.6, "mouseClick": 0, "x": 160, "y": 168 },
  { "t": 0.8, "guiButton": "TricLP" },
  { "t": 1.2, "quit": 0 }
]
TIMELINE
out=$(display "$bin" --stepped --seed 7 --scene KitManagerDemo --input "$tmp/overlay.json" --seconds 60 \
  --screenshot "$tmp/overlay.png" 2>&1); rc=$?
[ "$rc" -eq 0 ] || bad "the run exited $rc: $(tail -n 20 <<<"$out")"
grep -q "^Window: OpenGL" <<<"$out" || bad "no window opened"
if [ -f "$tmp/overlay.png" ]; then
  check "$tmp/overlay.png" size 1280 720 -- colours 200 \
    `# the yellow toolbar across the top` \
    -- count 0 30 1280 20 84 78 4 40 8000 \
    `# the list column and its texts` \
    -- busy 0 50 320 490 3000 \
    `# the template buttons: TricLP in green, IchthyLP in cyan` \
    -- count 335 130 180 25 0 100 0 40 2000 \
    -- count 335 220 180 25 0 100 110 40 2000 \
    `# the status bars and their icons (values and colours vary with the creature's start)` \
    -- busy 320 650 640 60 1500 \
    -- count 320 650 40 60 230 60 60 40 100 || fail=1
else
  bad "no screenshot"
fi
exit $fail
