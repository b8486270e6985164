#!/usr/bin/env bash
# The menu walkthrough shows once and never again: on a first start its seven steps show one
# after the other, each left with its own button (assets/Timelines/MenuWalkthrough.json), and
# the last one stores the key; two later starts of the same device show no step at all.
set -u
. "$(dirname "$0")/way_in_lib.sh"
app_test_setup  # a first start on this device

start=$(date +%s)
headless_run "$tmp/first.log" --scene MenuScene --input "$src/assets/Timelines/MenuWalkthrough.json" --seconds 30
rc=$?
took=$(( $(date +%s) - start ))
for run in second third; do
  headless_run "$tmp/$run.log" --scene MenuScene --seconds 3 || echo "FAIL: $run run ended with $?"
done
PYTHONPATH="$here" python3 - "$tmp/first.log" "$rc" "$took" "$tmp/second.log" "$tmp/third.log" <<'PY'
import sys
import way_in_check

first, rc, took = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
stages = [("start", r"Veldarra started: MenuScene$")]
stages += [(f"step {i}", rf"\[SimpleTutorial\] Paso {i} de 7$") for i in range(1, 8)]
stages += [("stored", r"Tutorial completado - No se volverá a mostrar$"), ("exit", r"Veldarra stopped$")]
failed = way_in_check.check(first, rc, took, stages, None, None)
failures = []
for path in sys.argv[4:]:
    lines = open(path, encoding="utf-8").read().splitlines()
    _, missing = way_in_check.match_stages(lines, [
        ("start", r"Veldarra started: MenuScene$"),
        ("not again", r"Tutorial ya fue mostrado anteriormente - No se mostrará de nuevo$"),
        ("exit", r"Veldarra stopped$"),
    ], "later run")
    failures += missing
    shown = [l for l in lines if l.startswith("[SimpleTutorial] Paso")]
    if shown:
        failures.append("a later start showed the walkthrough: " + shown[0])
for f in failures:
    print("FAIL: " + f)
sys.exit(1 if failed or failures else 0)
PY
