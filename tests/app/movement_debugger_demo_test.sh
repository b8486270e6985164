#!/usr/bin/env bash
# The movement debugger in its demonstration scene (assets/Timelines/MovementDebuggerDemo.json):
# the stick turns the Carnotaurus to the camera's heading (yaw 90) and walks it east; at the
# wall the pushed stick moves nothing, the debugger's snapshot catches it and the engine
# pauses; Pause resumes, and once the stick is let go the fault clears and the snapshot stays.
. "$(dirname "$0")/demo_lib.sh"
demo_run MovementDebuggerDemo
T=$'\t'
demo_check MovementDebuggerDemo \
  "constraints${T}\[MovementDebugger\] Rigidbody constraints arreglados$" \
  "facing south${T}\[Report\] Player:Transform.localRotation = \(0.00, 1.00, 0.00, 0.00\)$" \
  "heading east${T}\[Report\] Player:CreatureMovementDebugger.targetAngle = 90.00$" \
  "walking${T}\[Report\] Player:CreatureMovementDebugger.actualSpeed = ([1-9]|[0-9]{2})\.[0-9]{2}$" \
  "turned east${T}\[Report\] Player:Transform.localRotation = \(0.0[0-9], 0.7[01], -?0.0[0-9], 0.7[01]\)$" \
  "caught at the wall${T}\[error\] BUG DETECTADO - Juego pausado. Ver Inspector.$" \
  "engine paused${T}\[Engine\] Paused \(Pause resumes\)$" \
  "resumed${T}\[Engine\] Resumed$" \
  "fault cleared${T}\[Report\] Player:CreatureMovementDebugger.bugDetected = False$" \
  "snapshot kept${T}🚨 BUG DETECTADO: JOYSTICK ACTIVO SIN MOVIMIENTO$" \
  "stopped at the wall${T}\[Report\] Player:Transform.localPosition = \(1(59|6[0-4])\.[0-9]{2}, .*\)$"
