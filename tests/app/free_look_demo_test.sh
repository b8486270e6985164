#!/usr/bin/env bash
# The free-look camera rig in its demonstration scene (assets/Timelines/FreeLookDemo.json): a
# drag of 80 px to the right turns the rig 120 degrees at the default speed 1.5, a long drag up
# tilts the pivot to its limit of -45, the slider sets the speed to 3, and the same drag then
# turns it 240 more; the rig keeps one unit above the wandering Triceratops throughout.
. "$(dirname "$0")/demo_lib.sh"
demo_run FreeLookDemo
T=$'\t'
R="\[Report\] Rig:FreeLookCam"
demo_check FreeLookDemo \
  "default speed${T}$R.m_TurnSpeed = 1.50$" \
  "first turn${T}$R.m_LookAngle = 120.00$" \
  "tilt limit${T}$R.m_TiltAngle = -45.00$" \
  "speed from the slider${T}$R.m_TurnSpeed = 3.00$" \
  "twice the turn${T}$R.m_LookAngle = 360.00$" || exit 1
python3 - "$tmp/out.log" <<'PY'
import re, sys
rig = target = None
bad = 0
for line in open(sys.argv[1], encoding="utf-8"):
    m = re.match(r"\[Report\] (Rig|Target):Transform.localPosition = \((.+), (.+), (.+)\)$", line.strip())
    if not m:
        continue
    p = [float(v) for v in m.groups()[1:]]
    if m.group(1) == "Rig":
        rig = p
    else:
        target = p
        if rig and (abs(rig[0] - p[0]) > 0.02 or abs(rig[1] - p[1] - 1) > 0.02 or abs(rig[2] - p[2]) > 0.02):
            print(f"FAIL: the rig at {rig} is not one unit above the target at {p}")
            bad = 1
sys.exit(bad)
PY
