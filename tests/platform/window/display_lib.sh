# What the screenshot tests share: their checks, a temporary folder, and `display`, which runs a
# program on a virtual display with Mesa's software GL. Sourced with `here` (this folder) and
# `bin` (the game) set; sets `tmp`, `fail`, `bad` and `check`.
check() { python3 "$here/png_check.py" "$@"; }
fail=0
bad() { echo "FAIL: $*"; fail=1; }
command -v xvfb-run >/dev/null || { echo "FAIL: xvfb-run is missing (Debian package xvfb)"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Mesa's software GL and a fixed screen; no sound card is needed.
export LIBGL_ALWAYS_SOFTWARE=1
# Under AddressSanitizer: libdbus keeps a block until exit (lsan.supp), and Mesa's software
# driver stays loaded for the whole run. Unloaded when the display closes, the blocks it still
# holds would look lost and could not be traced to it.
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
preload=()
if ldd "$bin" | grep -q libasan; then
  asan=$(ldd "$bin" | awk '/libasan/ { print $3 }')
  driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)
  [ -n "$asan" ] && [ -n "$driver" ] && preload=(env "LD_PRELOAD=$asan $driver")
fi
display() { xvfb-run -a -s "-screen 0 1280x720x24" "${preload[@]}" "$@"; }
