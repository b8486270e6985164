#!/usr/bin/env bash
# The developer overlay in a window on a virtual display, at the end of its demonstration
# timeline (assets/Timelines/KitManagerDemo.json): the panel is open on the "Creatures" tab with
# the list of five entries and the spawn section, and the followed creature's status bars are
# drawn from the icon atlas (its red health icon among them).
set -u
build="${VELDARRA_BUILD_DIR:?}"
src="${VELDARRA_SOURCE_DIR:?}"
bin="$build/veldarra"
here="$src/tests/platform/window"
. "$here/display_lib.sh"
export SDL_AUDIODRIVER=dummy VELDARRA_DATA_DIR="$tmp/data"
out=$(display "$bin" --seed 7 --scene KitManagerDemo --input "$src/assets/Timelines/KitManagerDemo.json" --seconds 60 \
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
