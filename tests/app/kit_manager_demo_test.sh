#!/usr/bin/env bash
# The developer overlay in its demonstration scene (assets/Timelines/KitManagerDemo.json): it
# lists the scene's creatures (and a tagged rock, which it never selects), steps the selection
# with Y, X and ">>", switches the camera to POV and back to Follow, tunes the Triceratops
# (player control, skin, health, name) and spawns a chosen template, which it lists and selects.
. "$(dirname "$0")/demo_lib.sh"
demo_run KitManagerDemo
T=$'\t'
M="CameraRig/Main Camera:Manager"
demo_check KitManagerDemo \
  "panel shut${T}\[Report\] $M.toolBarTab = -1$" \
  "creatures tab${T}\[Report\] $M.toolBarTab = 1$" \
  "Y selects the next${T}\[Report\] $M.selected = 1$" \
  "X the one before${T}\[Report\] $M.selected = 0$" \
  "X again passes over the rock${T}\[Report\] $M.selected = 2$" \
  ">> wraps past the rock${T}\[Report\] $M.selected = 0$" \
  "POV${T}\[Report\] $M.cameraMode = 2$" \
  "Follow${T}\[Report\] $M.cameraMode = 1$" \
  "made the player${T}\[Report\] Triceratops:TricLP.useAI = False$" \
  "new skin${T}\[Report\] Triceratops:TricLP.bodyTexture = 1$" \
  "health tuned${T}\[Report\] Triceratops:TricLP.health = 2[45]\.[0-9]{2}$" \
  "renamed${T}\[Report\] Trike:TricLP.health = 2[45]\.[0-9]{2}$" \
  "spawn section${T}\[Report\] $M.addCreatureTab = -1$" \
  "spawned and selected${T}\[Report\] $M.selected = 4$" \
  "spawned autonomous${T}\[Report\] TricLP:TricLP.useAI = True$"
