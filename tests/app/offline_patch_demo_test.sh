#!/usr/bin/env bash
# The offline collision patch in its demonstration scene (assets/Timelines/OfflinePatchDemo.json):
# the patch makes its Carnotaurus the local player; walked into the Triceratops with Attack
# held, the first touch bites with the patch's rule (no factor 5: 0.5 at these masses, a tenth of
# it for a plant eater not bitten by a jaw) before the core's contact handling can.
. "$(dirname "$0")/demo_lib.sh"
demo_run OfflinePatchDemo
T=$'\t'
demo_check OfflinePatchDemo \
  "role${T}\[OfflinePatch\] Biter configurado como JUGADOR local$" \
  "damage${T}\[OfflinePatch\] Daño calculado: 0.5 \(Atacante masa:1500.0, Víctima masa:7000.0, Ratio tamaño:1.00\)$" \
  "dealt${T}\[OfflinePatch\] Prey recibió (0\.1|0\.5) de daño\. Vida restante: (99\.[5-9]|100\.0)$" \
  "bite${T}\[OfflinePatch\] Biter atacó a Prey$" \
  "player${T}\[Report\] Biter:CarnLP.isLocalPlayer = True$" || exit 1
# The patch's bite comes first: the core's handling has not bitten before it.
first_patch=$(grep -n "\[OfflinePatch\] Biter atacó a Prey" "$tmp/out.log" | head -n 1 | cut -d: -f1)
first_core=$(grep -n "PROCESANDO DAÑO: Prey" "$tmp/out.log" | head -n 1 | cut -d: -f1)
if [ -n "$first_core" ] && [ "$first_core" -lt "$first_patch" ]; then
  echo "FAIL: the core bit (line $first_core) before the patch (line $first_patch)"
  exit 1
fi
