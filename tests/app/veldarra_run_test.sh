#!/usr/bin/env bash
# The executable boots the start-up scene, runs for a bounded time and exits 0; bad assets exit non-zero.
set -u
bin="${VELDARRA_BUILD_DIR:?}/veldarra"
fail=0
check() { if [ "$1" != "$2" ]; then echo "FAIL: $3 (got $1, want $2)"; fail=1; fi; }

out=$("$bin" --seconds 0.5 2>&1); rc=$?
check "$rc" 0 "runs the start-up scene and quits"
grep -q "Veldarra started: StartupScene" <<<"$out" || { echo "FAIL: no start line: $out"; fail=1; }

# Two devices started in the same second must not draw the same numbers (nicknames, spawn points).
seeds=$( { "$bin" --seconds 0.1 & "$bin" --seconds 0.1 & wait; } 2>&1 | sed -n 's/^.*Random seed: \([0-9]*\).*$/\1/p' | sort -u | wc -l)
check "$seeds" 2 "two unseeded runs started together draw different seeds"
out=$("$bin" --seed 42 --seconds 0.1 2>&1)
grep -q "Random seed: 42 " <<<"$out" || { echo "FAIL: --seed is not the seed used: $out"; fail=1; }

"$bin" --assets /nonexistent --seconds 0.1 >/dev/null 2>&1; rc=$?
[ "$rc" -ne 0 ] || { echo "FAIL: a missing asset store must fail"; fail=1; }

tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/Scenes"
printf '{ "objects": [ { "name": "Cam", "components": [ { "type": "NoSuchThing" } ] } ] }' > "$tmp/Scenes/MenuScene.json"
out=$("$bin" --assets "$tmp" --scene MenuScene --seconds 0.1 2>&1); rc=$?
[ "$rc" -ne 0 ] || { echo "FAIL: a broken scene must fail"; fail=1; }
grep -q "MenuScene.json: object 'Cam': component 'NoSuchThing': unknown component type" <<<"$out" ||
  { echo "FAIL: the error must name file, object and component: $out"; fail=1; }

# Data no reader can hold (a number beyond any double, nesting far deeper than real data) in a
# file a scene uses ends the game with an error naming that file, not an abort.
store="$tmp/store"
mkdir -p "$store" && cp -r "${VELDARRA_SOURCE_DIR:?}/assets/." "$store/"
printf '{ "shader": "Water", "color": [1e400, 0.38, 0.52, 1] }' > "$store/Materials/Water.json"
out=$("$bin" --assets "$store" --scene GameScene --seconds 0.1 2>&1); rc=$?
check "$rc" 1 "a material with a number out of range fails the scene"
grep -q "Materials/Water.json: .*number overflow" <<<"$out" || { echo "FAIL: the material file must be named: $out"; fail=1; }
cp "${VELDARRA_SOURCE_DIR:?}/assets/Materials/Water.json" "$store/Materials/"
{ printf '{ "objects": [ '; for _ in $(seq 100000); do printf '{"children": ['; done
  for _ in $(seq 100000); do printf ']}'; done; printf ' ] }'; } > "$store/Scenes/Deep.json"
out=$("$bin" --assets "$store" --scene Deep --seconds 0.1 2>&1); rc=$?
check "$rc" 1 "children nested 100000 deep fail the scene"
grep -q "Scenes/Deep.json: .*nesting deeper than 256 levels" <<<"$out" || { echo "FAIL: deep nesting must be named: $out"; fail=1; }

"$bin" --seconds nope >/dev/null 2>&1; rc=$?
check "$rc" 2 "a bad argument is a usage error"
exit $fail
