#!/usr/bin/env bash
# The mesh-deformation demo in its demonstration scene (assets/Timelines/DeformationDemo.json),
# played with the mouse on the demo screen: "Shoot" fires a heavy ball at the sphere, which
# dents (its vertices move, eased, toward the dent) and rests dented; "Repair" eases it back
# until it is repaired. The sliders set the ball's radius to 2 and its mass to 500, and the
# lighter ball dents less than the first. The stick flies the camera 3 units forward, a drag on
# the drag area turns it 10 degrees right and 5 up, and the stick then flies it 3 units along
# where it now looks.
. "$(dirname "$0")/demo_lib.sh"
demo_run DeformationDemo
T=$'\t'
D="\[Report\] Target:Nask_Deformation"
S="\[Report\] Main Camera:Nask_Shooter"
C="\[Report\] Main Camera:Nask_CameraController"
P="\[Report\] Main Camera:Transform.localPosition"
demo_check DeformationDemo \
  "at rest${T}$D.overallDeform = 0.00$" \
  "default ball${T}$S.mass = 1000$" \
  "dented${T}$D.overallDeform = [1-9][0-9]*\.[0-9]{2}$" \
  "vertices moved${T}$D.latestProcessedVertexCount = [1-9][0-9]*$" \
  "repairing${T}$D.repairState = 0$" \
  "repaired${T}$D.repairState = 1$" \
  "radius from its slider${T}$S.radius = 2.00$" \
  "mass from its slider${T}$S.mass = 500$" \
  "repairing the second dent${T}$D.repairState = 0$" \
  "repaired again${T}$D.repairState = 1$" \
  "stick pushed${T}$C.verticalInput = 1.00$" \
  "flown forward${T}$P = \(0.00, 2.00, -5.00\)$" \
  "stick released${T}$C.verticalInput = 0.00$" \
  "turned by the drag${T}$C.orbit = \(-5.00, 10.00\)$" || exit 1
python3 - "$tmp/out.log" <<'PY'
import math, re, sys
dents, positions, orbit_at = [], [], None
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.strip()
    m = re.match(r"\[Report\] Target:Nask_Deformation.overallDeform = (.+)$", line)
    if m and (not dents or float(m.group(1)) != dents[-1]):
        dents.append(float(m.group(1)))
    m = re.match(r"\[Report\] Main Camera:Transform.localPosition = \((.+), (.+), (.+)\)$", line)
    if m:
        positions.append([float(v) for v in m.groups()])
    if line == "[Report] Main Camera:Nask_CameraController.orbit = (-5.00, 10.00)" and orbit_at is None:
        orbit_at = len(positions)
bad = []
# Each shot's dent settles on one value; the lighter ball's share is smaller than the first's.
if len(dents) != 3 or not (0 < dents[2] - dents[1] < dents[1] - dents[0]):
    bad.append(f"the dents went {dents}: expected a first one and a smaller second one")
if orbit_at is None:
    bad.append("the camera never turned")
else:
    start, end = positions[orbit_at - 1], positions[-1]
    p, y = math.radians(-5), math.radians(10)
    want = [start[0] + 3 * math.cos(p) * math.sin(y), start[1] - 3 * math.sin(p), start[2] + 3 * math.cos(p) * math.cos(y)]
    if any(abs(a - b) > 0.02 for a, b in zip(end, want)):
        bad.append(f"after the turn the camera flew from {start} to {end}, not to {want} (3 along where it looks)")
for b in bad:
    print("FAIL: " + b)
sys.exit(1 if bad else 0)
PY
