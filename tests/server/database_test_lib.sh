# Helpers of the database stack tests, sourced by tests/server/database_*_test.sh: a private
# stack in a temporary directory on free ports (brought down and purged on exit), pass/fail
# counting, and REST requests with curl. Sourced, not run.
# shellcheck shell=bash disable=SC2034 # the settings are used by the tests that source this

root="${VELDARRA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
db="$root/server/database"
for tool in curl node; do
  command -v "$tool" >/dev/null || { echo "$(basename "$0"): $tool is needed"; exit 1; }
done

work="$(mktemp -d /tmp/veldarra-db-test.XXXXXX)"
export VELDARRA_DB_STATE="$work/state"
started=0
# shellcheck disable=SC2317 # run by the trap
cleanup() {
  if ((started)); then "$db/down" --purge >/dev/null 2>&1; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }
expect_eq() { # what, actual, expected
  if [[ "$2" == "$3" ]]; then pass; else fail "$1: got '$2', expected '$3'"; fi
}
expect_not() { # what, command...: the command must fail
  local what=$1
  shift
  if "$@"; then fail "$what"; else pass; fi
}
finish() {
  echo "$passed passed, $failed failed"
  ((failed == 0))
  exit
}
fatal() { fail "$*"; finish; }

# Free loopback ports below the kernel's ephemeral range.
port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
pick_port() {
  local p
  for _ in $(seq 200); do
    p=$((20000 + RANDOM % 12000))
    [[ " ${VELDARRA_DB_PORT:-} ${VELDARRA_DB_PG_PORT:-} " == *" $p "* ]] && continue
    port_open "$p" || { echo "$p"; return; }
  done
  return 1
}
VELDARRA_DB_PORT="$(pick_port)" || fatal "no free port"
export VELDARRA_DB_PORT
VELDARRA_DB_PG_PORT="$(pick_port)" || fatal "no free port"
export VELDARRA_DB_PG_PORT
VELDARRA_DB_REST_PORT="$(pick_port)" || fatal "no free port"
export VELDARRA_DB_REST_PORT
ports=("$VELDARRA_DB_PORT" "$VELDARRA_DB_PG_PORT" "$VELDARRA_DB_REST_PORT")

# Value encoding as the game does it: everything outside A-Z a-z 0-9 - . _ ~ is escaped.
urlencode() {
  local s=$1 out="" c i
  local LC_ALL=C
  for ((i = 0; i < ${#s}; i++)); do
    c=${s:i:1}
    case "$c" in
      [A-Za-z0-9._~-]) out+="$c" ;;
      *) out+="$(printf '%%%02X' "'$c")" ;;
    esac
  done
  echo "$out"
}

# Evaluates a JavaScript expression over the JSON text $1 (bound to d); strings print bare.
js() {
  node -e '
    const d = JSON.parse(process.argv[1]);
    const v = new Function("d", "return (" + process.argv[2] + ");")(d);
    process.stdout.write(typeof v === "string" ? v : JSON.stringify(v));' "$1" "$2" 2>/dev/null ||
    echo "<not JSON: $1>"
}

# req METHOD PATH [curl args]: sets status and body.
req() {
  local method=$1 path=$2
  shift 2
  local how=(-X "$method")
  [[ "$method" == HEAD ]] && how=(--head)
  status="$(curl -sS -o "$work/body" -w '%{http_code}' --max-time 10 "${how[@]}" "$url$path" "$@")" || status="000"
  body="$(cat "$work/body" 2>/dev/null)"
}

process_runs() { [[ -r "/proc/$1/stat" ]] && ! grep -q ') Z' "/proc/$1/stat"; }
stack_pids() { cat "$VELDARRA_DB_STATE/run/nginx.pid" "$VELDARRA_DB_STATE/run/postgrest.pid" 2>/dev/null | tr '\n' ' '; }

# Starts the private stack; sets up_out, url, key and auth. Fatal when up fails.
stack_up() {
  started=1 # from here on the stack is ours to bring down, even after a failed up
  up_out="$("$db/up" 2>"$work/up.err")" || { cat "$work/up.err"; fatal "up failed"; }
  url="$(sed -n 's/^VELDARRA_DB_URL=//p' <<<"$up_out")"
  key="$(sed -n 's/^VELDARRA_DB_KEY=//p' <<<"$up_out")"
  [[ -n "$key" ]] || fatal "up printed no key"
  auth=(-H "apikey: $key" -H "Authorization: Bearer $key")
}
json=(-H "Content-Type: application/json")

# A nickname of 12 characters, new every run.
new_nickname() { echo "$1$(od -An -tx1 -N6 /dev/urandom | tr -d ' \n' | cut -c1-$((12 - ${#1})))"; }

# psql as the owner on the private stack, unaligned rows: owner_sql "SELECT ...".
owner_sql() { "$db/sql" -qAt -c "$1" 2>&1; }
