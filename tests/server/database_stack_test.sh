#!/usr/bin/env bash
# The local database stack end to end: up, the REST calls the game makes, the gateway's key
# check and allow-list, the table constraints and grants, down, and up/down again. It runs a stack of its
# own in a temporary directory on free ports, so a stack that a player or other tests use
# is never touched, and it brings down only that stack.
set -uo pipefail

# shellcheck source-path=SCRIPTDIR source=database_test_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/database_test_lib.sh"

# ---- up -----------------------------------------------------------------------------------

t0=$SECONDS
stack_up
expect_eq "printed URL" "$url" "http://127.0.0.1:$VELDARRA_DB_PORT"
env_file="$VELDARRA_DB_STATE/env"
expect_eq "env file URL" "$(sed -n 's/^VELDARRA_DB_URL=//p' "$env_file")" "$url"
expect_eq "env file key" "$(sed -n 's/^VELDARRA_DB_KEY=//p' "$env_file")" "$key"
claims="$(node -e 'const [h, p] = process.argv[1].split(".").slice(0, 2).map((s) => JSON.parse(Buffer.from(s, "base64url")));
  process.stdout.write(`${h.alg} ${p.role} ${p.iss}`)' "$key" 2>/dev/null)"
expect_eq "key claims" "$claims" "HS256 anon veldarra-local"

# ---- the gateway's key check ----------------------------------------------------------------

req HEAD /rest/v1/ -H "apikey: $key"
expect_eq "network check with the key" "$status" 200
req HEAD /rest/v1/
expect_eq "network check without a key" "$status" 401
req GET '/rest/v1/users?select=id' -H "Authorization: Bearer $key"
expect_eq "read without apikey" "$status" 401
req GET '/rest/v1/users?select=id' -H "apikey: ${key}x" -H "Authorization: Bearer $key"
expect_eq "read with a wrong apikey" "$status" 401
# Change the signature's first character: its last one carries unused bits, so changing that
# can leave the decoded signature as it was.
sig="${key##*.}"
if [[ "${sig:0:1}" == A ]]; then c=B; else c=A; fi
req GET '/rest/v1/users?nickname=eq.x&select=id' -H "apikey: $key" -H "Authorization: Bearer ${key%.*}.$c${sig:1}"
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
req GET "/rest/v1/users?email=eq.${email/@/%40}&password_hash=eq.$(urlencode "$hash")&select=*" "${auth[@]}"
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
expect_eq "refused registrations leave no rows" "$(owner_sql "SELECT email FROM users WHERE email LIKE '%${nick:1}%'")" "$email"

req PATCH "/rest/v1/users?id=eq.$id" "${auth[@]}" "${json[@]}" -d '{"oro":-5,"silver":7,"purchased_players":"Raptor,Rex"}'
expect_eq "negative balance update: status" "$status" 400
# The key may not change who an account is.
req PATCH "/rest/v1/users?id=eq.$id" "${auth[@]}" "${json[@]}" -d '{"email":"thief@example.com"}'
expect_eq "e-mail change through the key: status" "$status" 401
req PATCH "/rest/v1/users?id=eq.$id" "${auth[@]}" "${json[@]}" -d '{"password_hash":"0"}'
expect_eq "hash change through the key: status" "$status" 401
expect_eq "refused updates change nothing" "$(owner_sql "SELECT oro, email, password_hash FROM users WHERE id = $id")" "300|$email|$hash"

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

# ---- what the gateway refuses ------------------------------------------------------------------

# Anything on users beyond the game's own request shapes, with the public key: listings of
# e-mails and hashes, reads by other filters or for other columns, writes to more than one
# row or answering with the row, and the OpenAPI listing. Each: method|path|extra header|status.
enc_email="$(urlencode "$email")"
enc_hash="$(urlencode "$hash")"
while IFS='|' read -r method path header want; do
  extra=()
  [[ -n "$header" ]] && extra=(-H "$header")
  if [[ "$method" == GET || "$method" == HEAD ]]; then
    req "$method" "$path" "${auth[@]}" "${extra[@]}"
  else
    req "$method" "$path" "${auth[@]}" "${json[@]}" "${extra[@]}" -d '{"oro":1}'
  fi
  expect_eq "refused: $method $path $header" "$status" "$want"
done <<EOF
GET|/rest/v1/users?select=email,password_hash||403
GET|/rest/v1/users?select=*||403
GET|/rest/v1/users||403
GET|/rest/v1/users?email=eq.$enc_email&select=*||403
GET|/rest/v1/users?password_hash=eq.$enc_hash&select=*||403
GET|/rest/v1/users?email=like.*&password_hash=like.*&select=*||403
GET|/rest/v1/users?email=eq.$enc_email&password_hash=eq.$enc_hash&select=*&or=(id.gt.0)||403
GET|/rest/v1/users?email=eq.$enc_email&password_hash=eq.$enc_hash&select=*,x:email||403
GET|/rest/v1/users?nickname=eq.$nick&select=id,email||403
GET|/rest/v1/users?nickname=like.*&select=id||403
GET|/rest/v1/users?id=eq.$id&select=email,password_hash||403
GET|/rest/v1/users?id=eq.$id&select=*||403
GET|/rest/v1/users?id=gt.0&select=oro,silver||403
HEAD|/rest/v1/users?select=*||403
GET|/rest/v1/||403
GET|/rest/v1/rpc/anything||403
PATCH|/rest/v1/users||403
PATCH|/rest/v1/users?id=gt.0||403
PATCH|/rest/v1/users?nickname=eq.$nick||403
PATCH|/rest/v1/users?id=eq.$id&select=email||403
PATCH|/rest/v1/users?id=eq.$id|Prefer: return=representation|403
DELETE|/rest/v1/users?id=eq.$id||403
POST|/rest/v1/users?select=email,password_hash||403
POST|/rest/v1/users|Prefer: resolution=merge-duplicates|403
EOF
expect_eq "refused requests change nothing" "$(owner_sql "SELECT count(*) FROM users WHERE oro = 1")" 0

# Behind the gateway the database refuses too: an update through the key that reaches more
# than one row is undone.
other_nick="$(new_nickname dq)"
req POST /rest/v1/users "${auth[@]}" "${json[@]}" -H "Prefer: return=representation" \
  -d "{\"nickname\":\"$other_nick\",\"oro\":5,\"silver\":5,\"email\":\"$other_nick@example.com\",\"password_hash\":\"77\",\"purchased_players\":\"\"}"
other_id="$(js "$body" 'd[0].id')"
rest="http://127.0.0.1:$VELDARRA_DB_REST_PORT"
status="$(curl -sS -o /dev/null -w '%{http_code}' -X PATCH "$rest/users" -H "Authorization: Bearer $key" "${json[@]}" -d '{"silver":99}')"
expect_eq "unfiltered update behind the gateway: status" "$status" 401
expect_eq "unfiltered update behind the gateway changes nothing" "$(owner_sql "SELECT count(*) FROM users WHERE silver = 99")" 0
status="$(curl -sS -o /dev/null -w '%{http_code}' -X PATCH "$rest/users?id=eq.$other_id" -H "Authorization: Bearer $key" "${json[@]}" -d '{"silver":6}')"
expect_eq "one-row update behind the gateway" "$status" 204

# Empty credentials, and texts no real account reaches. Each: what|body|status|code.
long="$(head -c 20000 /dev/zero | tr '\0' a)"
while IFS='|' read -r what method path bodyjson want_status want_code; do
  req "$method" "$path" "${auth[@]}" "${json[@]}" -d "$bodyjson"
  expect_eq "$what: status" "$status" "$want_status"
  expect_eq "$what: code" "$(js "$body" 'd.code')" "$want_code"
done <<EOF
empty e-mail|POST|/rest/v1/users|{"nickname":"e${nick:1}","oro":0,"silver":0,"email":"","password_hash":"1","purchased_players":""}|400|23514
empty hash|POST|/rest/v1/users|{"nickname":"h${nick:1}","oro":0,"silver":0,"email":"h.$email","password_hash":"","purchased_players":""}|400|23514
huge friends list|PATCH|/rest/v1/users?id=eq.$id|{"friends":"$long","friend_requests_sent":"","friend_requests_received":""}|400|23514
huge unlock list|PATCH|/rest/v1/users?id=eq.$id|{"oro":300,"silver":7,"purchased_players":"$long"}|400|23514
EOF
req GET "/rest/v1/users?email=eq.&password_hash=eq.&select=*" "${auth[@]}"
expect_eq "sign-in with empty credentials" "$status $body" "200 []"

# Error answers name the rule, never the row: not another account's e-mail or hash.
req PATCH "/rest/v1/users?id=eq.$other_id" "${auth[@]}" "${json[@]}" -d '{"oro":-1}'
expect_eq "refused update of another account: status" "$status" 400
expect_eq "its answer shows no row" "$(js "$body" '[d.details, d.hint, JSON.stringify(d).includes("77")]')" '[null,null,false]'
req PATCH "/rest/v1/users?id=eq.$other_id" "${auth[@]}" "${json[@]}" -d '{"friends":null}'
expect_eq "null list: status, details" "$status $(js "$body" '[d.details, d.hint]')" "400 [null,null]"
req POST /rest/v1/users "${auth[@]}" "${json[@]}" \
  -d "{\"nickname\":\"$other_nick\",\"oro\":0,\"silver\":0,\"email\":\"n.$email\",\"password_hash\":\"1\",\"purchased_players\":\"\"}"
expect_eq "uniqueness clash: status, details" "$status $(js "$body" '[d.code, d.details, d.hint]')" '409 ["23505",null,null]'

# Sign-in guesses are slowed to a rate no player reaches, and the excess is refused.
for i in $(seq 60); do
  printf 'url = "%s"\noutput = "/dev/null"\nwrite-out = "%%{http_code}\\n"\n' \
    "$url/rest/v1/users?email=eq.$enc_email&password_hash=eq.guess$i&select=*"
done >"$work/guesses"
guesses="$(curl -sS -Z --parallel-max 60 --max-time 20 "${auth[@]}" -K "$work/guesses" 2>/dev/null)"
expect_eq "guesses answered" "$(grep -c . <<<"$guesses")" 60
refused="$(grep -c '^429$' <<<"$guesses")"
if ((refused >= 15)); then pass; else fail "only $refused of 60 simultaneous guesses refused: $(sort <<<"$guesses" | uniq -c | tr '\n' ' ')"; fi
req GET "/rest/v1/users?nickname=eq.$(urlencode "$nick")&select=id" "${auth[@]}"
expect_eq "other reads are not limited" "$status" 200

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
req GET "/rest/v1/users?id=eq.$id&select=oro,silver" "${auth[@]}"
expect_eq "rows survive down and up" "$body" '[{"oro":300,"silver":7}]'

"$db/down" --purge 2>/dev/null
expect_eq "down --purge: exit" "$?" 0
expect_not "state left after down --purge" test -e "$VELDARRA_DB_STATE"
for p in "${ports[@]}"; do
  expect_not "port $p still open after down --purge" port_open "$p"
done
started=0

echo "database stack test took $((SECONDS - t0)) s"
finish
