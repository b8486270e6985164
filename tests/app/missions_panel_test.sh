#!/usr/bin/env bash
# The missions panel in one headless run (assets/Timelines/MissionsPanel.json): on a device whose
# Carnotaurus is already adult, the HUD's Missions button opens the panel, the day's three
# missions are started from their rows (the maturity one completes at once), its reward is
# claimed into the guest's balances and the panel is closed. What the run leaves in the preferences tells that it happened.
set -u
. "$(dirname "$0")/way_in_lib.sh"
app_test_setup
mkdir -p "$VELDARRA_DATA_DIR"
# An adult Carnotaurus: its growth save at the full sixty minutes.
python3 - "$VELDARRA_DATA_DIR/prefs.sqlite3" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)")
rows = [("CreatureGrowth_CarnLP_TimeSeconds", 1, 3600.0), ("CreatureGrowth_CarnLP_Stage", 0, 3),
        ("CreatureGrowth_CarnLP_TotalGrowthTime", 1, 60.0), ("CreatureGrowth_CarnLP_HealthPercentage", 1, 1.0)]
db.executemany("INSERT INTO prefs VALUES (?, ?, ?)", rows)
db.commit()
PY
headless_run "$tmp/out.log" --scene MenuScene --input "$src/assets/Timelines/MissionsPanel.json" --seconds 60
rc=$?
python3 - "$tmp/out.log" "$rc" "$VELDARRA_DATA_DIR/prefs.sqlite3" <<'PY'
import json, sqlite3, sys
log = open(sys.argv[1], encoding="utf-8").read().splitlines()
tail = "\n".join(log[-30:])
if sys.argv[2] != "0":
    sys.exit(f"the run ended with {sys.argv[2]}:\n{tail}")
if not any("Jugador listo en la partida." in line for line in log):
    sys.exit("the game scene was not reached:\n" + tail)
prefs = dict(sqlite3.connect(sys.argv[3]).execute("SELECT key, value FROM prefs"))
progress = {m["missionId"]: m for m in json.loads(prefs.get("MissionProgress_local-player", "{}")).get("missions", [])}
adult = progress.get("reach_adult")
if not adult or not (adult["isActive"] and adult["isCompleted"] and adult["isRewardClaimed"]):
    sys.exit(f"the maturity mission was not started, completed and claimed: {adult}\n{tail}")
idle = [m for m in ("collect_bones", "play_15_minutes") if not progress.get(m, {}).get("isActive")]
if idle:
    sys.exit(f"not started from their rows: {idle}\n{tail}")
if prefs.get("TempUserOro") != 50 + 150 or prefs.get("TempUserSilver") != 500 + 500:
    sys.exit(f"the guest's balances are {prefs.get('TempUserOro')} gold, {prefs.get('TempUserSilver')} silver\n{tail}")
print("missions panel: started, claimed, paid")
PY
