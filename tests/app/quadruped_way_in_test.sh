#!/usr/bin/env bash
# The first way into the game with the free Triceratops, a quadruped (way_in_lib.sh): the stick
# walks it at least 10 m.
set -u
. "$(dirname "$0")/way_in_lib.sh"
way_in QuadrupedWayIn.json Triceratops TricLP 10
