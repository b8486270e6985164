#!/usr/bin/env bash
# Two veldarra processes meet in one room of a networked rooms server on loopback (a private
# server, started with server/rooms/up and stopped with down), each signed in to its own account
# on a private database stack and keeping its preferences in its own data directory:
# - both register on the start-up screen and take the second way in to "Valle Norte";
# - the second sends a chat line, which reaches the first as a remote call stamped with the
#   second's actor number;
# - each has its own dinosaur with the player kit (growth, minimap, death panel), once;
# - the second sends the first a friend request from the first's row of the room's player list;
#   the first gets it, accepts it from its popup, and the second learns of it; both account rows
#   then hold the other as a friend, with no request left open;
# - the first is killed mid-room; the second sees it leave and becomes the master.
set -u
. "$(dirname "$0")/../server/database_test_lib.sh"
bin="${VELDARRA_BUILD_DIR:?}/veldarra"
src="${VELDARRA_SOURCE_DIR:?}"
tmp="$work"
export VELDARRA_ROOMS_STATE="$tmp/rooms"
first_pid="" second_pid=""
# shellcheck disable=SC2317 # run by the trap
cleanup() {
  for pid in $first_pid $second_pid; do kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  "$src/server/rooms/down" --purge >/dev/null 2>&1
  if ((started)); then "$db/down" --purge >/dev/null 2>&1; fi
  rm -rf "$tmp"
}
fail() {
  echo "FAIL: $*"
  for f in first second; do
    echo "--- $f:"
    grep -E "\[Rooms\]|\[ServerSelection\]|\[CHAT\]|\[FRIENDS\]|Login|rooms server|error|Error" "$tmp/$f.log" | tail -n 25
  done
  exit 1
}
# Waits up to $2 seconds for the pattern $3 in log $1.
wait_for() {
  local log=$1 limit=$2 pattern=$3 i
  for ((i = 0; i < limit * 10; i++)); do
    grep -qE "$pattern" "$log" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# Waits up to $1 seconds for the query $2 on the database to give $3.
wait_for_rows() {
  local limit=$1 query=$2 want=$3 i
  for ((i = 0; i < limit * 10; i++)); do
    [[ "$(owner_sql "$query")" == "$want" ]] && return 0
    sleep 0.1
  done
  return 1
}

stack_up
for _ in 1 2 3; do
  VELDARRA_ROOMS_PORT=$((32100 + RANDOM % 600))
  export VELDARRA_ROOMS_PORT
  rooms="$("$src/server/rooms/up" 2>"$tmp/up.log" | sed -n 's/^VELDARRA_ROOMS_URL=//p')" && [[ -n "$rooms" ]] && break
done
[[ -n "${rooms:-}" ]] || { cat "$tmp/up.log"; echo "FAIL: server/rooms/up"; exit 1; }

play() {  # play NAME TIMELINE SEED &: a headless stepped run of its own device (exec: $! is the game)
  VELDARRA_DATA_DIR="$tmp/$1-data" VELDARRA_ASSETS="$src/assets" exec "$bin" --headless --stepped --seed "$3" \
    --rooms-server "$rooms" --database-url "$url" --database-key "$key" \
    --input "$src/assets/Timelines/$2" >"$tmp/$1.log" 2>&1
}

play first NetworkedRoomHost.json 101 &
first_pid=$!
wait_for "$tmp/first.log" 60 '\[Rooms\] in room "ValleNorte" as player 1 ' || fail "the first player is not in the room"
grep -q 'Login exitoso - Tierra ' "$tmp/first.log" || fail "the first player did not register"
play second NetworkedRoomGuest.json 202 &
second_pid=$!
wait_for "$tmp/second.log" 60 '\[Rooms\] in room "ValleNorte" as player 2 of 2, master 1' ||
  fail "the second player did not join the first one's room"
grep -q 'Login exitoso - Bruma ' "$tmp/second.log" || fail "the second player did not register"
wait_for "$tmp/first.log" 30 '\[Rooms\] player 2 entered' || fail "the first player did not see the second enter"
# The chat line: a remote call through the server, its sender stamped there.
wait_for "$tmp/first.log" 60 '\[Rooms\] remote call ReceiveMessage from player 2' ||
  fail "the second player's chat line did not reach the first"

# The friend request, tapped on the first player's row, and its acceptance, tapped on the popup.
wait_for "$tmp/first.log" 60 '\[Rooms\] remote call ReceiveFriendRequestNotification from player 2' ||
  fail "the second player's friend request did not reach the first"
wait_for "$tmp/second.log" 60 '\[Rooms\] remote call ReceiveFriendRequestAcceptedNotification from player 1' ||
  fail "the second player did not learn that the first accepted"
rows="SELECT nickname, friends, coalesce(friend_requests_sent, ''), coalesce(friend_requests_received, '')
      FROM users ORDER BY nickname"
wait_for_rows 30 "$rows" $'Bruma|Tierra||\nTierra|Bruma||' ||
  fail "the account rows do not hold the friendship: $(owner_sql "$rows" | tr '\n' ' ')"
for f in first second; do
  grep -E '^\[error\]' "$tmp/$f.log" && fail "error lines in the $f player's run"
  # Each device's own dinosaur wakes with the player kit, once: the other player's brings no
  # second growth, minimap or death panel here.
  for kit in '\[Growth\] Sistema de crecimiento iniciado: ID CarnLP,' 'Minimap activado para el jugador local: ' \
    '\[DEATH\] DeathPanelManager inicializado para jugador local: '; do
    n=$(grep -cE "$kit" "$tmp/$f.log")
    [[ "$n" == 1 ]] || fail "the $f player's run shows '$kit' $n times, not once"
  done
done

kill -9 "$first_pid"
wait "$first_pid" 2>/dev/null
first_pid=""
wait_for "$tmp/second.log" 30 '\[Rooms\] player 1 left' || fail "the second player did not see the first leave"
wait_for "$tmp/second.log" 5 '\[Rooms\] player 2 is the master' || fail "the master did not hand over"
grep -qE '\[Rooms\] player 1 left' "$tmp/second.log" &&
  [[ "$(grep -nE '\[Rooms\] player 1 left|\[Rooms\] player 2 is the master' "$tmp/second.log" | head -1)" == *"left"* ]] ||
  fail "\"left\" must come before the new master"

# The room goes on for the one left: a player who stays is still there.
sleep 0.5
kill -0 "$second_pid" 2>/dev/null || fail "the second run ended on its own"
grep -q '\[Rooms\] player 2 left\|rooms server connection ended' "$tmp/second.log" && fail "the second player lost the room"
echo "PASS: two processes met in one networked room, chatted and became friends; the killed master was handed over"
