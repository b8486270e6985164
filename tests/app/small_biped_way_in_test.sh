#!/usr/bin/env bash
# The first way into the game with the free Raptor, a small biped (way_in_lib.sh): the stick
# walks it at least 10 m.
set -u
. "$(dirname "$0")/way_in_lib.sh"
way_in SmallBipedWayIn.json Raptor RapLP 10
