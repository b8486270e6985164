#!/usr/bin/env bash
# The game in a window on a virtual display: it opens its window, draws the menu scene and a
# test world (ground, water, a skeleton creature, a crate, fire, a trail, a HUD with a bar, a
# button and texts) whose screenshots show them, and sounds its chime; without a display, or
# with --headless, it runs headless. Then the window tests that need a display run on one.
set -u
. "$(dirname "$0")/display_lib.sh"
display_test_setup

# The menu scene of the game's assets.
out=$(SDL_AUDIODRIVER=dummy display "$bin" --scene MenuScene --seconds 2 --screenshot "$tmp/menu.png" 2>&1); rc=$?
[ "$rc" -eq 0 ] || bad "menu run exited $rc: $out"
grep -q "^Window: OpenGL" <<<"$out" || bad "the menu run opened no window: $out"
grep -q "Veldarra started: MenuScene" <<<"$out" || bad "no start line: $out"
if [ -f "$tmp/menu.png" ]; then
  check "$tmp/menu.png" size 1280 720 || fail=1
  # A menu with a camera or a canvas draws something; until then the frame is the clear colour.
  if grep -q -E '"type": *"(Camera|Canvas)"' "$VELDARRA_SOURCE_DIR/assets/Scenes/MenuScene.json"; then
    check "$tmp/menu.png" colours 16 -- busy 0 0 1280 720 2000 || fail=1
  fi
else
  bad "no menu screenshot"
fi

# The game scene, once the game has one: the world with the player's dinosaur. Stepped and
# seeded, so a loaded machine draws the same picture: the same spawn point, skin and camera.
if [ -f "$VELDARRA_SOURCE_DIR/assets/Scenes/GameScene.json" ]; then
  out=$(SDL_AUDIODRIVER=dummy display "$bin" --scene GameScene --stepped --seed 1 --seconds 1.5 \
          --screenshot "$tmp/game.png" 2>&1); rc=$?
  [ "$rc" -eq 0 ] || bad "game scene run exited $rc: $out"
  grep -q "Jugador listo en la partida." <<<"$out" || bad "the player's dinosaur was not made ready: $out"
  if [ -f "$tmp/game.png" ]; then
    check "$tmp/game.png" size 1280 720 -- colours 500 \
      `# the lit ground left of the dinosaur, no loading panel over it` \
      -- count 150 300 350 100 128 160 74 30 20000 \
      `# the dinosaur (the default template, as no one chose) in the middle, followed by the camera` \
      -- unlike 580 250 120 250 128 160 74 \
      `# its HUD: the health bar filled green, the stick over the ground` \
      -- pixel 100 30 0 255 0 30 -- busy 40 400 280 280 1000 || fail=1
    cp "$tmp/game.png" "$build/window_test_game.png" 2>/dev/null
  else
    bad "no game scene screenshot"
  fi
fi

# The test world, with its sound written to a file instead of a sound card. Stepped and seeded,
# so the fire has as many particles on a loaded machine as on an idle one.
out=$(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/sound.raw" display "$bin" --assets "$here/assets" \
        --scene WindowTestScene --stepped --seed 1 --seconds 2 --screenshot "$tmp/world.png" 2>&1); rc=$?
[ "$rc" -eq 0 ] || bad "test world run exited $rc: $out"
grep -q "sound through disk" <<<"$out" || bad "the sound device did not open: $out"
if [ -f "$tmp/world.png" ]; then
  check "$tmp/world.png" size 1280 720 -- colours 1000 \
    `# sky above the hills, lit ground below the creature, the lake on the left` \
    -- count 500 95 280 20 172 200 231 30 4000 \
    -- count 540 500 200 100 130 165 75 45 15000 \
    -- count 40 400 160 100 70 120 138 40 10000 \
    `# the creature: its lit orange skin, between the crate and the fire` \
    -- count 480 230 260 130 185 100 45 45 2500 \
    `# the fire: orange points above the ground on the right` \
    -- count 780 225 90 100 230 130 25 45 300 \
    `# HUD: the dark top bar, the title text on it, the bar filled to 65 %, the blue button and its label` \
    -- pixel 60 20 73 86 103 20 -- busy 300 10 680 70 800 \
    -- pixel 60 674 217 31 26 12 -- pixel 330 674 45 30 22 12 -- busy 140 660 100 28 150 \
    -- pixel 1045 640 51 128 230 12 -- busy 1090 635 100 40 250 || fail=1
  cp "$tmp/world.png" "$build/window_test_world.png" 2>/dev/null
  cp "$tmp/menu.png" "$build/window_test_menu.png" 2>/dev/null
else
  bad "no test world screenshot"
fi
if [ -s "$tmp/sound.raw" ]; then
  python3 - "$tmp/sound.raw" <<'EOF' || fail=1
import array, sys
a = array.array("f")
a.frombytes(open(sys.argv[1], "rb").read()[: (1 << 22)])
peak = max((abs(v) for v in a), default=0)
print(("ok   " if peak > 0.01 else "FAIL ") + f"sound: {len(a)} samples, peak {peak:.3f}")
sys.exit(0 if peak > 0.01 else 1)
EOF
else
  bad "nothing was sent to the sound device"
fi

# Headless when asked or when there is no display; a screenshot needs a window.
out=$(display "$bin" --headless --seconds 0.3 2>&1); rc=$?
[ "$rc" -eq 0 ] || bad "--headless exited $rc: $out"
grep -q "^Window:" <<<"$out" && bad "--headless opened a window: $out"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --seconds 0.3 2>&1); rc=$?
[ "$rc" -eq 0 ] || bad "the run without a display exited $rc: $out"
grep -q "^Window:" <<<"$out" && bad "a window without a display: $out"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --seconds 0.3 --screenshot "$tmp/none.png" 2>&1); rc=$?
[ "$rc" -eq 1 ] || bad "a screenshot without a window must fail (got $rc)"
grep -q "needs a window" <<<"$out" || bad "no reason given: $out"

# The window tests that need a display.
tests="$build/tests/test_platform_window"
if [ -x "$tests" ]; then
  # The display tests leave the picture of a playing ad next to the others.
  rm -f "$build/window_test_ad.png"
  out=$(VELDARRA_SCREENSHOT_DIR="$build" SDL_AUDIODRIVER=dummy display "$tests" --gtest_filter='WindowDisplayTest.*' 2>&1); rc=$?
  [ "$rc" -eq 0 ] || bad "display tests failed: $out"
  grep -q "SKIPPED" <<<"$out" && bad "display tests were skipped on the virtual display: $out"
  grep -q -E "\[  PASSED  \] [1-9]" <<<"$out" || bad "no display test ran: $out"
  [ -f "$build/window_test_ad.png" ] && check "$build/window_test_ad.png" size 640 360 || bad "no picture of the ad overlay"
else
  bad "no $tests"
fi
exit $fail
