#!/usr/bin/env bash
# Acknowledged writes survive a crash of PostgreSQL, and up brings a crashed stack back: a
# loop of writes answered 2xx, an immediate stop of the database (no shutdown checkpoint,
# as in a crash), up again, and the rows read back. Runs a private stack of its own.
set -uo pipefail

# shellcheck source-path=SCRIPTDIR source=database_test_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/database_test_lib.sh"
# shellcheck source=../../server/database/common.sh
source "$db/common.sh"

t0=$SECONDS
stack_up

nick="$(new_nickname du)"
req POST /rest/v1/users "${auth[@]}" "${json[@]}" -H "Prefer: return=representation" \
  -d "{\"nickname\":\"$nick\",\"oro\":0,\"silver\":0,\"email\":\"$nick@example.com\",\"password_hash\":\"5\",\"purchased_players\":\"\"}"
expect_eq "registration" "$status" 201
id="$(js "$body" 'd[0].id')"

crash_database() {
  db_as_user "$db_pg_bin/pg_ctl" -D "$VELDARRA_DB_STATE/pgdata" -m immediate -w stop >/dev/null 2>&1
}

for round in 1 2 3 4; do
  # Two writes as the game sends them, each answered before the crash.
  req PATCH "/rest/v1/users?id=eq.$id" "${auth[@]}" "${json[@]}" \
    -d "{\"oro\":$((round * 10)),\"silver\":$round,\"purchased_players\":\"Raptor$round\"}"
  expect_eq "round $round: balance write" "$status" 204
  req PATCH "/rest/v1/users?id=eq.$id" "${auth[@]}" "${json[@]}" \
    -d "{\"friends\":\"Ana$round\",\"friend_requests_sent\":\"\",\"friend_requests_received\":\"\"}"
  expect_eq "round $round: friends write" "$status" 204
  crash_database || fatal "round $round: the database could not be crashed"

  "$db/up" >"$work/up.out" 2>"$work/up.err"
  expect_eq "round $round: up after the crash: exit" "$?" 0
  expect_eq "round $round: up after the crash prints the same" "$(cat "$work/up.out")" "$up_out"
  req GET "/rest/v1/users?id=eq.$id&select=oro,silver" "${auth[@]}"
  expect_eq "round $round: the balance after the crash" "$status $body" "200 [{\"oro\":$((round * 10)),\"silver\":$round}]"
  req GET "/rest/v1/users?id=eq.$id&select=friends,friend_requests_sent,friend_requests_received" "${auth[@]}"
  expect_eq "round $round: the friends list after the crash" "$(js "$body" 'd[0].friends')" "Ana$round"
  expect_eq "round $round: the unlocks after the crash" \
    "$(owner_sql "SELECT purchased_players FROM users WHERE id = $id")" "Raptor$round"
done

echo "database durability test took $((SECONDS - t0)) s"
finish
