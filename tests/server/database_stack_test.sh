#!/usr/bin/env bash
# The local database stack end to end: up, the REST calls the game makes, the gateway's key
# check, the table constraints and grants, down, and up/down again. It runs a stack of its
# own in a temporary directory on free ports, so a stack that a player or other tests use
# is never touched, and it brings down only that stack.
set -uo pipefail

root="${VELDARRA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
db="$root/server/database"
for tool in curl node; do
  command -v "$tool" >/dev/null || { echo "database_stack_test: $tool is needed"; exit 1; }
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

# ---- up -----------------------------------------------------------------------------------

t0=$SECONDS
started=1 # from here on the stack is ours to bring down, even after a failed up
up_out="$("$db/up" 2>"$work/up.err")" || { cat "$work/up.err"; fatal "up failed"; }
url="$(sed -n 's/^VELDARRA_DB_URL=//p' <<<"$up_out")"
key="$(sed -n 's/^VELDARRA_DB_KEY=//p' <<<"$up_out")"
expect_eq "printed URL" "$url" "http://127.0.0.1:$VELDARRA_DB_PORT"
env_file="$VELDARRA_DB_STATE/env"
expect_eq "env file URL" "$(sed -n 's/^VELDARRA_DB_URL=//p' "$env_file")" "$url"
expect_eq "env file key" "$(sed -n 's/^VELDARRA_DB_KEY=//p' "$env_file")" "$key"
[[ -n "$key" ]] || fatal "up printed no key"
claims="$(node -e 'const [h, p] = process.argv[1].split(".").slice(0, 2).map((s) => JSON.parse(Buffer.from(s, "base64url")));
  process.stdout.write(`${h.alg} ${p.role} ${p.iss}`)' "$key" 2>/dev/null)"
expect_eq "key claims" "$claims" "HS256 anon veldarra-local"

auth=(-H "apikey: $key" -H "Authorization: Bearer $key")
json=(-H "Content-Type: application/json")

# ---- the gateway's key check ----------------------------------------------------------------

req HEAD /rest/v1/ -H "apikey: $key"
expect_eq "network check with the key" "$status" 200
req HEAD /rest/v1/
expect_eq "network check without a key" "$status" 401
req GET '/rest/v1/users?select=id' -H "Authorization: Bearer $key"
expect_eq "read without apikey" "$status" 401
req GET '/rest/v1/users?select=id' -H "apikey: ${key}x" -H "Authorization: Bearer $key"
expect_eq "read with a wrong apikey" "$status" 401
req GET '/rest/v1/users?select=id' -H "apikey: $key" -H "Authorization: Bearer ${key%?}A"
expect_eq "read with a badly signed token" "$status" 401

# ---- an account's life ----------------------------------------------------------------------

nick="db$(od -An -tx1 -N5 /dev/urandom | tr -d ' \n')"   # 12 characters, new every run
email="run.$nick+tag@example.com"
hash="-1234567"
req POST /rest/v1/users "${auth[@]}" "${json[@]}" -H "Prefer: return=representation" \
  -d "{\"nickname\":\"$nick\",\"oro\":120,\"silver\":40,\"email\":\"$email\",\"password_hash\":\"$hash\",\"purchased_players\":\"Raptor\"}"
expect_eq "registration status" "$status" 201
id="$(js "$body" 'd[0].id')"
if [[ "$id" =~ ^[1-9][0-9]*$ ]]; then pass; else fail "registration gave no positive id: $body"; fi
expect_eq "registered row" "$(js "$body" '[d.length, d[0].nickname, d[0].oro, d[0].silver, d[0].email, d[0].purchased_players].join("|")')" \
  "1|$nick|120|40|$email|Raptor"
expect_eq "friends columns start empty" "$(js "$body" '[d[0].friends, d[0].friend_requests_sent, d[0].friend_requests_received]')" '["","",""]'
expect_eq "created_at is filled" "$(js "$body" 'typeof d[0].created_at === "string" && d[0].created_at.length > 0')" true

req GET "/rest/v1/users?email=eq.$(urlencode "$email")&password_hash=eq.$(urlencode "$hash")&select=*" "${auth[@]}"
expect_eq "sign-in status" "$status" 200
expect_eq "sign-in finds the row" "$(js "$body" 'd.map((r) => r.id + ":" + r.nickname).join()')" "$id:$nick"
req GET "/rest/v1/users?email=eq.$(urlencode "$email")&password_hash=eq.1&select=*" "${auth[@]}"
expect_eq "sign-in with a wrong hash" "$status $body" "200 []"
# An unencoded "+" arrives as a space, so it must not match.
req GET "/rest/v1/users?email=eq.${email/@/%40}&select=id" "${auth[@]}"
expect_eq "a bare + in a filter value" "$status $body" "200 []"

req GET "/rest/v1/users?nickname=eq.$(urlencode "$nick")&select=id" "${auth[@]}"
expect_eq "nickname taken" "$body" "[{\"id\":$id}]"
req GET "/rest/v1/users?nickname=eq.$(urlencode "free $nick&x=y")&select=id" "${auth[@]}"
expect_eq "nickname free" "$status $body" "200 []"

req PATCH "/rest/v1/users?id=eq.$id" "${auth[@]}" "${json[@]}" \
  -d '{"oro":300,"silver":7,"purchased_players":"Raptor,Rex"}'
expect_eq "balance update" "$status ${body:-<empty>}" "204 <empty>"
req GET "/rest/v1/users?id=eq.$id&select=oro,silver" "${auth[@]}"
expect_eq "balance refresh" "$body" '[{"oro":300,"silver":7}]'

req PATCH "/rest/v1/users?id=eq.$id" "${auth[@]}" "${json[@]}" \
  -d '{"friends":"Ana,Bo","friend_requests_sent":"","friend_requests_received":"Cy"}'
expect_eq "friends save" "$status" 204
req GET "/rest/v1/users?id=eq.$id&select=friends,friend_requests_sent,friend_requests_received" "${auth[@]}"
expect_eq "friends load" "$body" '[{"friends":"Ana,Bo","friend_requests_sent":"","friend_requests_received":"Cy"}]'

# ---- what the database refuses ----------------------------------------------------------------

# Each case: a registration body, and the status and error code it must get.
while IFS='|' read -r what bodyjson want_status want_code; do
  req POST /rest/v1/users "${auth[@]}" "${json[@]}" -H "Prefer: return=representation" -d "$bodyjson"
  expect_eq "$what: status" "$status" "$want_status"
  expect_eq "$what: code" "$(js "$body" 'd.code')" "$want_code"
done <<EOF
duplicate nickname|{"nickname":"$nick","oro":0,"silver":0,"email":"other.$email","password_hash":"1","purchased_players":""}|409|23505
duplicate e-mail|{"nickname":"x${nick:1}","oro":0,"silver":0,"email":"$email","password_hash":"1","purchased_players":""}|409|23505
negative gold|{"nickname":"y${nick:1}","oro":-1,"silver":0,"email":"y.$email","password_hash":"1","purchased_players":""}|400|23514
negative silver|{"nickname":"z${nick:1}","oro":0,"silver":-5,"email":"z.$email","password_hash":"1","purchased_players":""}|400|23514
13-character nickname|{"nickname":"w$nick","oro":0,"silver":0,"email":"w.$email","password_hash":"1","purchased_players":""}|400|23514
EOF
req GET "/rest/v1/users?email=like.*$(urlencode "$nick")*&select=email" "${auth[@]}"
expect_eq "refused registrations leave no rows" "$body" "[{\"email\":\"$email\"}]"

req PATCH "/rest/v1/users?id=eq.$id" "${auth[@]}" "${json[@]}" -d '{"oro":-5,"silver":7,"purchased_players":"Raptor,Rex"}'
expect_eq "negative balance update: status" "$status" 400
# The key may not change who an account is.
req PATCH "/rest/v1/users?id=eq.$id" "${auth[@]}" "${json[@]}" -d '{"email":"thief@example.com"}'
expect_eq "e-mail change through the key: status" "$status" 401
req PATCH "/rest/v1/users?id=eq.$id" "${auth[@]}" "${json[@]}" -d '{"password_hash":"0"}'
expect_eq "hash change through the key: status" "$status" 401
req GET "/rest/v1/users?id=eq.$id&select=oro,email,password_hash" "${auth[@]}"
expect_eq "refused updates change nothing" "$body" "[{\"oro\":300,\"email\":\"$email\",\"password_hash\":\"$hash\"}]"

# ---- configuration rows -----------------------------------------------------------------------

req GET '/rest/v1/app_version?select=version' "${auth[@]}" "${json[@]}"
expect_eq "app version" "$status $body" '200 [{"version":"1.0"}]'
req GET '/rest/v1/ad_reward_config?id=eq.default&config_enabled=eq.true&limit=1' "${auth[@]}"
expect_eq "ad config status" "$status" 200
expect_eq "ad config row is one the game accepts" "$(js "$body" 'd.length === 1 &&
  d[0].silver_reward_amount >= 1 && d[0].silver_reward_amount <= 1000 &&
  d[0].gold_reward_amount >= 1 && d[0].gold_reward_amount <= 100 &&
  d[0].max_ads_per_day >= 1 && d[0].max_ads_per_day <= 50 &&
  [d[0].free_text, d[0].gold_reward_text, d[0].silver_reward_text].every((t) => typeof t === "string" && t.length > 0)')" true
req PATCH '/rest/v1/app_version?id=eq.1' "${auth[@]}" "${json[@]}" -d '{"version":"9.9"}'
expect_eq "the key cannot change the version" "$status" 401

# ---- up again, down, up again -----------------------------------------------------------------

pids_before="$(stack_pids)"
again="$("$db/up" 2>/dev/null)"
expect_eq "up on a running stack: exit" "$?" 0
expect_eq "up on a running stack prints the same" "$again" "$up_out"
expect_eq "up on a running stack keeps its processes" "$(stack_pids)" "$pids_before"

pg_pid="$(head -n 1 "$VELDARRA_DB_STATE/pgdata/postmaster.pid")"
"$db/down" 2>/dev/null
expect_eq "down: exit" "$?" 0
for p in "${ports[@]}"; do
  expect_not "port $p still open after down" port_open "$p"
done
for pid in $pids_before $pg_pid; do
  expect_not "process $pid still runs after down" process_runs "$pid"
done
expect_not "env file left after down" test -e "$env_file"
"$db/down" 2>/dev/null
expect_eq "down on a stopped stack: exit" "$?" 0

# Two ups at once: one starts the stack, the other waits and finds it up.
"$db/up" >"$work/up1" 2>/dev/null &
first=$!
"$db/up" >"$work/up2" 2>/dev/null
second=$?
wait "$first"
expect_eq "concurrent ups: exits" "$? $second" "0 0"
expect_eq "concurrent ups print the same" "$(cat "$work/up1")" "$up_out"
expect_eq "concurrent ups print the same (second)" "$(cat "$work/up2")" "$up_out"
masters="$(pgrep -f -c -- "nginx: master.*$VELDARRA_DB_STATE/nginx/nginx.conf")"
expect_eq "one gateway after concurrent ups" "$masters" 1
req GET "/rest/v1/users?id=eq.$id&select=nickname,oro" "${auth[@]}"
expect_eq "rows survive down and up" "$body" "[{\"nickname\":\"$nick\",\"oro\":300}]"

"$db/down" --purge 2>/dev/null
expect_eq "down --purge: exit" "$?" 0
expect_not "state left after down --purge" test -e "$VELDARRA_DB_STATE"
for p in "${ports[@]}"; do
  expect_not "port $p still open after down --purge" port_open "$p"
done
started=0

echo "database stack test took $((SECONDS - t0)) s"
finish
