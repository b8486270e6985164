#!/usr/bin/env bash
# The mesh-deformation demo in its demonstration scene (assets/Timelines/DeformationDemo.json):
# "Shoot" fires a heavy ball at the sphere, which dents (its vertices move, eased, toward the
# dent) and rests dented; "Repair" eases it back until it is repaired.
. "$(dirname "$0")/demo_lib.sh"
demo_run DeformationDemo
T=$'\t'
D="\[Report\] Target:Nask_Deformation"
demo_check DeformationDemo \
  "at rest${T}$D.overallDeform = 0.00$" \
  "dented${T}$D.overallDeform = [1-9][0-9]*\.[0-9]{2}$" \
  "vertices moved${T}$D.latestProcessedVertexCount = [1-9][0-9]*$" \
  "repairing${T}$D.repairState = 0$" \
  "repaired${T}$D.repairState = 1$"
