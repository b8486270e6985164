#!/usr/bin/env bash
# The first-person walker in its demonstration scene (assets/Timelines/FirstPersonDemo.json):
# by the touch controls (mouse and fingers on the canvas) it walks at 6 over the concrete, looks
# right and up, runs at 11 onto the boards (a single-clip list, which plays that clip), jumps,
# crouches to the short capsule and creeps at 2, stands, fires the 15 rounds and clicks on
# empty, reloads, and turns half round; then by the keyboard and mouse it walks, runs, jumps,
# crouches, turns by the mouse and half round by Q.
. "$(dirname "$0")/demo_lib.sh"
demo_run FirstPersonDemo
T=$'\t'
P="\[Report\] Player:"
C="${P}FP_Controller"
demo_check FirstPersonDemo \
  "touch controls${T}${P}FP_Input.UseMobileInput = True$" \
  "stick at its radius${T}\[Report\] TouchUI/Joystick:FP_Joystick.stickOffset = \(0.00, 65.00\)$" \
  "walks forward${T}$C.inputZ = 1.00$" \
  "at walking speed${T}$C.speed = 6.00$" \
  "concrete steps${T}${P}AudioSource.clip = Kit/StepConcrete[123]$" \
  "looks up${T}${P}FP_CameraLook.rotationY = 12.00$" \
  "runs${T}$C.speed = 11.00$" \
  "onto the boards${T}$C.surfaceTag = Wood$" \
  "the boards' one clip${T}${P}AudioSource.clip = Kit/StepWood$" \
  "jump sound armed${T}$C.jumpState = 1$" \
  "in the air${T}$C.grounded = False$" \
  "landed${T}$C.grounded = True$" \
  "crouches${T}$C.isCrouching = True$" \
  "short capsule${T}${P}CharacterController.height = 1.00$" \
  "creeps${T}$C.speed = 2.00$" \
  "stands${T}${P}CharacterController.height = 2.00$" \
  "fires${T}Shoot$" \
  "runs dry${T}Empty$" \
  "reloads${T}Reloading$" \
  "reloaded${T}Reloading Complete$" \
  "full magazine${T}${P}WeaponExample.ammoCount = 15$" \
  "keyboard and mouse${T}${P}FP_Input.UseMobileInput = False$" \
  "walks by W${T}$C.inputZ = 1.00$" \
  "runs by Left Shift${T}$C.speed = 11.00$" \
  "jumps by Space${T}$C.grounded = False$" \
  "crouches by Left Control${T}$C.isCrouching = True$" || exit 1
python3 - "$tmp/out.log" <<'PY'
import math, re, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
bad = []
shots = [l for l in lines if l in ("Shoot", "Empty")]
first_empty = shots.index("Empty") if "Empty" in shots else len(shots)
if first_empty != 15 or any(s != "Empty" for s in shots[first_empty:]):
    bad.append(f"the magazine fired {first_empty} rounds before running dry, expected 15")
# The body's yaw, from its rotation, at each report; the plateaus it rests on in turn.
yaws = []
for l in lines:
    m = re.match(r"\[Report\] Player:Transform.localRotation = \((.+), (.+), (.+), (.+)\)$", l)
    if m:
        x, y, z, w = (float(v) for v in m.groups())
        yaw = math.degrees(2 * math.atan2(y, w)) % 360
        if not yaws or abs((yaw - yaws[-1] + 180) % 360 - 180) > 0.5:
            yaws.append(yaw)
# Rests: ahead, 10 right by the look pad, half round by the button, 20 more by the mouse, half
# round again by Q. Reports catch some turns midway; only the rests are compared.
expected = [0, 10, 190, 210, 30]
rests = [y for y in yaws if any(abs((y - e + 180) % 360 - 180) < 1.5 for e in expected)]
got = []
for y in rests:
    e = min(expected, key=lambda e: abs((y - e + 180) % 360 - 180))
    if not got or got[-1] != e:
        got.append(e)
if got != expected:
    bad.append(f"the body rested at yaws {[round(y, 1) for y in yaws]}, expected {expected} in turn")
for b in bad:
    print("FAIL: " + b)
sys.exit(1 if bad else 0)
PY
