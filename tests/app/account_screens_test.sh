#!/usr/bin/env bash
# The account screens in the real game, played by a committed input timeline against a private
# database stack: from the start-up screen's main menu a guest registers "Explorer" (a mistyped
# confirmation is refused first), signs out, fails to sign in with a wrong password (the error
# is shown, no success), and signs in. Each message must show in the log in order, and the row
# must be in the database afterwards with the guest's balances carried over.
set -u
. "$(dirname "$0")/../server/database_test_lib.sh"
bin="${VELDARRA_BUILD_DIR:?}/veldarra"
here="$(cd "$(dirname "$0")" && pwd)"

stack_up
VELDARRA_DATA_DIR="$work/data" VELDARRA_ASSETS="$root/assets" "$bin" --headless --stepped --seconds 80 \
  --input "$root/assets/Timelines/AccountScreens.json" --database-url "$url" --database-key "$key" \
  >"$work/run.log" 2>&1
expect_eq "exit code" "$?" 0

PYTHONPATH="$here" python3 - "$work/run.log" <<'PY' || fail "the screens did not show what they should"
import sys
import way_in_check

lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
stages = [
    ("start", r"Veldarra started: StartupScene$"),
    ("menu", r"StartupSimulator: carga completa - .*, menú principal$"),
    ("mistyped", r"UIManager: error: Las contraseñas no coinciden$"),
    ("registering", r"UIManager: mensaje: Registrando usuario\.\.\.$"),
    ("registered", r"Login exitoso - Explorer \(Oro: 50, Silver: 500\)$"),
    ("signed in buttons", r"UIManager: estado de sesión iniciada$"),
    ("registered shown", r"UIManager: mensaje: Registro exitoso! Sesión iniciada\.$"),
    ("signed out", r"UIManager: mensaje: Sesión cerrada$"),
    ("signed out buttons", r"UIManager: estado de sesión sin sesión$"),
    ("wrong password", r"UIManager: mensaje: Iniciando sesión\.\.\.$"),
    ("wrong password shown", r"UIManager: error: Email o contraseña incorrectos$"),
    ("signing in", r"UIManager: mensaje: Iniciando sesión\.\.\.$"),
    ("signed in", r"Login exitoso - Explorer \(Oro: 50, Silver: 500\)$"),
    ("signed in shown", r"UIManager: mensaje: Sesión iniciada correctamente!$"),
    ("exit", r"Veldarra stopped$"),
]
found, failures = way_in_check.match_stages(lines, stages)
# The failed attempt must not be reported as a success.
at = next(i for i, l in enumerate(lines) if l.endswith("Email o contraseña incorrectos"))
until = next(i for i in range(at, len(lines)) if lines[i].endswith("Iniciando sesión..."))
if any("correctamente" in l for l in lines[at:until]):
    failures.append("the failed sign-in was shown as a success")
failures += ["error line: " + l for l in lines if l.startswith("[error]")]
for f in failures:
    print("FAIL: " + f)
sys.exit(1 if failures else 0)
PY
pass

expect_eq "the registered row" "$(owner_sql "SELECT nickname, oro, silver FROM users WHERE email = 'explorer@example.com'")" \
  "Explorer|50|500"
expect_eq "one row" "$(owner_sql "SELECT count(*) FROM users")" 1
finish
