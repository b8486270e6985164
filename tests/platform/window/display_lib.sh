# What the screenshot tests share, as app_test_setup (tests/app/way_in_lib.sh) does for the
# headless ones: `display_test_setup` sets the game in $bin, the build and source trees in $build
# and $src, this folder in $here, a temporary folder $tmp (removed on exit) whose data/ is the
# device's data directory, and no sound card. `display` runs a program on a virtual display with
# Mesa's software GL; `check` runs png_check.py, and `bad` reports a failure into $fail.
#   . "$VELDARRA_SOURCE_DIR/tests/platform/window/display_lib.sh"; display_test_setup
display_test_setup() {
  build="${VELDARRA_BUILD_DIR:?}"
  src="${VELDARRA_SOURCE_DIR:?}"
  bin="$build/veldarra"
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  fail=0
  command -v xvfb-run >/dev/null || { echo "FAIL: xvfb-run is missing (Debian package xvfb)"; exit 1; }
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  export SDL_AUDIODRIVER=dummy VELDARRA_DATA_DIR="$tmp/data"
  # Mesa's software GL and a fixed screen.
  export LIBGL_ALWAYS_SOFTWARE=1
  # Under AddressSanitizer: libdbus keeps a block until exit (lsan.supp), and Mesa's software
  # driver stays loaded for the whole run. Unloaded when the display closes, the blocks it still
  # holds would look lost and could not be traced to it.
  export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  preload=()
  if ldd "$bin" | grep -q libasan; then
    local asan driver
    asan=$(ldd "$bin" | awk '/libasan/ { print $3 }')
    driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)
    [ -n "$asan" ] && [ -n "$driver" ] && preload=(env "LD_PRELOAD=$asan $driver")
  fi
}
check() { python3 "$here/png_check.py" "$@"; }
bad() { echo "FAIL: $*"; fail=1; }
display() { xvfb-run -a -s "-screen 0 1280x720x24" "${preload[@]}" "$@"; }
