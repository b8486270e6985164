#!/usr/bin/env bash
# The first-person walker of "FirstPersonDemo" in a window on a virtual display, on a stepped
# clock: the mouse presses the touch stick and drags it up past its radius, and the walker
# walks forward while it is held. The picture shows the knob pushed to the top of the stick's
# dark base (the centre of the base uncovered), and the brown boards ahead on the grey floor.
set -u
. "${VELDARRA_SOURCE_DIR:?}/tests/platform/window/display_lib.sh"
display_test_setup
cat >"$tmp/walk.json" <<'TIMELINE'
[
  { "t": 0.3, "mouse": 0, "down": true, "x": 170, "y": 170 },
  { "t": 0.4, "mouseMove": [170, 220] },
  { "t": 0.5, "mouseMove": [170, 270] },
  { "t": 2.0, "quit": 0 }
]
TIMELINE
out=$(display "$bin" --stepped --seed 7 --scene FirstPersonDemo --input "$tmp/walk.json" --seconds 60 \
  --screenshot "$tmp/walk.png" 2>&1); rc=$?
[ "$rc" -eq 0 ] || bad "the run exited $rc: $(tail -n 20 <<<"$out")"
grep -q "^Window: OpenGL" <<<"$out" || bad "no window opened"
z=$(grep -E '^\[Report\] Player:Transform.localPosition' <<<"$out" | tail -n 1 | sed -E 's/.*, ([-0-9.]+)\)$/\1/')
python3 -c "import sys; sys.exit(0 if float('${z:-0}') > 5 else 1)" || bad "the walker ended at z ${z:-?}, not 5 ahead"
if [ -f "$tmp/walk.png" ]; then
  check "$tmp/walk.png" size 1280 720 \
    `# the light knob 65 px above the stick's centre (screen y 550 from the top)` \
    -- count 140 455 60 60 215 220 227 20 3000 \
    `# the dark base where the knob rests when let go` \
    -- count 140 560 60 40 81 85 91 20 2000 \
    `# the brown boards across the view, the grey concrete below them` \
    -- count 300 420 600 30 171 113 61 30 6000 \
    -- count 300 600 600 60 162 165 169 20 20000 || fail=1
else
  bad "no screenshot"
fi
exit $fail
