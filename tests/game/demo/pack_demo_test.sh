#!/usr/bin/env bash
# scripts/pack-demo end to end: the packaged demo, served its own update by the HTTP server, installs it
# on the first start (the game then shows the update's version) and finds nothing newer on the second.
# usage: pack_demo_test.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail
src=$1
build=$2
work=$3
rm -rf "$work" && mkdir -p "$work"
# A build that checks signatures needs the private key of its public one, which only its owner has.
if [ -n "$(sed -n 's/^CORVANE_UPDATE_PUBLIC_KEY:STRING=//p' "$build/CMakeCache.txt")" ]; then
  echo "the build checks update signatures; skipped"
  exit 77
fi
CORVANE_BUILD_DIR="$build" "$src/scripts/pack-demo" "$work/out" 2>"$work/pack.txt" || { cat "$work/pack.txt"; exit 1; }
"$build/tools/http_server/corvane-http-server" --root "$work/out/web" --port-file "$work/port" 2>"$work/http.txt" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true' EXIT
for _ in $(seq 500); do [ -s "$work/port" ] && break; sleep 0.01; done
port=$(tr -d '\r\n' <"$work/port")
printf '{"game": {"host": "127.0.0.1", "port": 1}, "http": "http://127.0.0.1:%s"}\n' "$port" >"$work/out/data/servers.json"
mkdir -p "$work/persistent"
play() {
  rm -f "$work/persistent/Log/game.log"
  "$build/tools/player/corvane-player" --data "$work/out/data" --persistent "$work/persistent" --fps 200 \
    --seconds 10 --fail-on-error 2>"$work/player.txt" || { echo "run $1: the player exited with $?"; cat "$work/player.txt"; exit 1; }
  cp "$work/persistent/Log/game.log" "$work/run$1.log"
}
expect() {
  grep -qF "$2" "$work/run$1.log" || { echo "run $1: missing from game.log: $2"; cat "$work/run$1.log"; exit 1; }
}
play 1
expect 1 "demo: screen update"
expect 1 "update: switched to 1.0.1 (was 1.0.0)"
expect 1 "demo: updated to 1.0.1, loading the game again"
expect 1 "demo: version 1.0.1"
play 2
expect 2 "update: running 1.0.1 from "
expect 2 "update: version 1.0.1 is current"
expect 2 "demo: version 1.0.1"
if grep -q "update: downloading" "$work/run2.log"; then echo "run 2 downloaded again"; exit 1; fi
