# The first way into the game in one headless run, played by a committed input timeline: the
# game starts on the selection screen, a dinosaur is picked and connected, "GameScene" loads
# and puts it on a land spawn point as the local player, the on-screen stick walks it, and the
# timeline quits with 0. Each stage must show in the log, in order, and the dinosaur must have
# walked the given distance.
#   way_in TIMELINE PLAYER_NAME TEMPLATE MIN_METRES
way_in() {
  local timeline="$1" player="$2" template="$3" metres="$4"
  local bin="${VELDARRA_BUILD_DIR:?}/veldarra"
  local src="${VELDARRA_SOURCE_DIR:?}"
  local tmp
  tmp=$(mktemp -d)
  # A first start on this device: a guest, nothing bought.
  export VELDARRA_DATA_DIR="$tmp/data"
  local start took rc
  start=$(date +%s)
  VELDARRA_ASSETS="$src/assets" "$bin" --headless --input "$src/assets/Timelines/$timeline" --seconds 60 \
    >"$tmp/out.log" 2>&1
  rc=$?
  took=$(( $(date +%s) - start ))
  python3 - "$tmp/out.log" "$rc" "$took" "$player" "$template" "$metres" <<'PY'
import re, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
rc, took = int(sys.argv[2]), int(sys.argv[3])
player, template, metres = re.escape(sys.argv[4]), re.escape(sys.argv[5]), float(sys.argv[6])
fail = False
def bad(what):
    global fail
    fail = True
    print("FAIL: " + what)

# The stages, each a line after the one before.
stages = [
    ("start", r"Veldarra started: MenuScene$"),
    ("selection", rf"\[PlayerSelection\] Player seleccionado: {player} \({template}\)$"),
    ("hand-off", rf"\[PlayerSelection\] Cargando GameScene con {template} \(terrestre\)$"),
    ("scene load", r"\[SPAWN\] Spawn points terrestres: 3, acuáticos: 2$"),
    ("stored choice", rf"\[AQUATIC FINAL\] {template} es terrestre \(según la preferencia guardada\)$"),
    ("spawn", rf"\[SPAWN\] {template} creado en un spawn point terrestre en \((.+), (.+), (.+)\)$"),
    ("local player", r"Configurando dinosaurio: (Player_\d{4}), AI: False, RandomSkin: True$"),
    ("ready", r"Jugador listo en la partida\.$"),
    ("end of play", r"\[SPAWN\] (Player_\d{4}) termina la partida en \((.+), (.+), (.+)\)$"),
    ("exit", r"Veldarra stopped$"),
]
found, at = {}, 0
for name, pattern in stages:
    for i in range(at, len(lines)):
        m = re.match(pattern, lines[i])
        if m:
            found[name], at = m, i + 1
            print(f"ok   {name}: {lines[i]}")
            break
    else:
        bad(f"no '{name}' line after line {at}")
if "spawn" in found and "end of play" in found:
    a = [float(v) for v in found["spawn"].groups()]
    b = [float(v) for v in found["end of play"].groups()[1:]]
    walked = ((b[0] - a[0]) ** 2 + (b[2] - a[2]) ** 2) ** 0.5
    print(f"{'ok  ' if walked > metres else 'FAIL'} the stick walked it {walked:.1f} m (from {a} to {b})")
    fail |= walked <= metres
    if "local player" in found and found["local player"].group(1) != found["end of play"].group(1):
        bad("the dinosaur at the end is not the configured player")
errors = [l for l in lines if l.startswith("[error]")]
if errors:
    bad("error lines: " + "; ".join(errors[:5]))
if rc != 0:
    bad(f"exit code {rc}")
if took >= 50:
    bad(f"the timeline did not quit the game ({took} s)")
sys.exit(1 if fail else 0)
PY
  rc=$?
  rm -rf "$tmp"
  return $rc
}
