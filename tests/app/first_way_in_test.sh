#!/usr/bin/env bash
# The first way into the game with the free Carnotaurus, a large biped (way_in_lib.sh).
set -u
. "$(dirname "$0")/way_in_lib.sh"
way_in FirstWayIn.json Carnotaurus CarnLP 5
