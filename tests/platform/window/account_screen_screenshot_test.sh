#!/usr/bin/env bash
# The account screen in a window on a virtual display: the start-up screen opens the main menu,
# whose header shows the guest's nickname, gold and silver, the connection and pending-changes
# indicators and the sign-in and registration buttons; the sign-in panel is opened and an e-mail
# typed into it. The screenshot must show the header bar, the panel with its fields and buttons,
# and no loading screen.
set -u
. "$(dirname "$0")/display_lib.sh"
display_test_setup

cat >"$tmp/account.json" <<'JSON'
[
  { "t": 4.5, "click": "Canvas/MenuPanel/Header/LoginButton" },
  { "t": 5.0, "click": "Canvas/MenuPanel/LoginPanel/EmailField" },
  { "t": 5.2, "text": "explorer@example.com" },
  { "t": 6.0, "quit": 0 }
]
JSON
# No database answers here (nothing listens on port 9): the player gets in all the same.
out=$(display "$bin" --stepped --input "$tmp/account.json" --seconds 20 --screenshot "$tmp/account.png" \
  --database-url http://127.0.0.1:9 --database-key none 2>&1); rc=$?
[ "$rc" -eq 0 ] || bad "the run exited $rc: $(tail -n 20 <<<"$out")"
grep -q "Veldarra started: StartupScene" <<<"$out" || bad "the game did not start on the start-up screen: $out"
grep -q "menú principal" <<<"$out" || bad "the main menu was not opened: $out"
grep -q "^\[error\]" <<<"$out" && bad "error lines: $(grep '^\[error\]' <<<"$out")"
if [ -f "$tmp/account.png" ]; then
  check "$tmp/account.png" size 1280 720 -- colours 40 \
    `# the header bar across the top, with its texts (nickname, counters, indicator) on it` \
    -- busy 10 5 800 80 400 \
    `# the sign-in and registration buttons at its right` \
    -- busy 900 15 360 60 300 \
    `# the sign-in panel in the middle: its title, two fields and three buttons` \
    -- busy 420 180 440 380 1500 \
    `# the typed e-mail in the first field` \
    -- busy 450 250 380 40 150 || fail=1
  cp "$tmp/account.png" "$build/window_test_account.png" 2>/dev/null
else
  bad "no screenshot"
fi
exit $fail
