# A demonstration scene in one headless stepped run with a fixed seed, played by its committed
# input timeline (assets/Timelines/<SCENE>.json), so that it plays alike every time: the run's
# log goes to "$tmp/out.log", its exit code to "$rc". Then `demo_check` finds each stage's line after the one before (way_in_check.py) and
# fails on a non-zero exit or an error line other than the ones the stages expect.
#   demo_run SCENE;  demo_check SCENE 'name<TAB>regex' ...
set -u
. "$(dirname "${BASH_SOURCE[0]}")/way_in_lib.sh"
app_test_setup

demo_run() {
  headless_run "$tmp/out.log" --scene "$1" --input "$src/assets/Timelines/$1.json" --seconds 60
  rc=$?
}

demo_check() {
  local scene="$1"
  shift
  PYTHONPATH="$here" python3 - "$tmp/out.log" "$rc" "$scene" "$@" <<'PY'
import re, sys
import way_in_check

log, rc, scene, *stages = sys.argv[1:]
stages = [tuple(s.split("\t", 1)) for s in stages]
lines = open(log, encoding="utf-8").read().splitlines()
found, failures = way_in_check.match_stages(lines, [("start", rf"Veldarra started: {re.escape(scene)}$")] + stages +
                                            [("exit", r"Veldarra stopped$")])
expected = [p for _, p in stages if p.startswith(r"\[error\]")]
errors = [l for l in lines if l.startswith("[error]") and not any(re.match(p, l) for p in expected)]
if errors:
    failures.append("error lines: " + "; ".join(errors[:5]))
if rc != "0":
    failures.append(f"exit code {rc}")
for f in failures:
    print("FAIL: " + f)
if failures:
    print("\n".join(lines[-40:]))
sys.exit(1 if failures else 0)
PY
}
