#!/usr/bin/env bash
# The demo game end to end, as scripts/run-demo plays it: packed with its update, played headless against
# the game server and the HTTP server with the scripted input of a whole duel. The first run installs the
# update, logs every screen in order and quits 0 with nothing left open; each of its five screenshots must
# match its reference in game/demo/expected within a small tolerance (a NAME.diff.png lands beside the
# screenshot when one does not). The second run starts without downloading, shows the avatars from the
# cache and plays the same duel. A game server that is not there, one that refuses the login and one that
# never answers each end the game with a message and its exit code.
# usage: demo_screens_test.sh SOURCE_DIR BUILD_DIR COMPARE WORK_DIR [--first-run-only]
#   --first-run-only   the first run and its screenshots alone (an emulated target plays many times slower)
set -euo pipefail
src=$1 build=$2 compare=$3 work=$4 only=${5:-}
export CORVANE_BUILD_DIR=$build
rm -rf "$work" && mkdir -p "$work"
# A build that checks update signatures needs the private key of its public one, which only its owner has.
if [ -n "$(sed -n 's/^CORVANE_UPDATE_PUBLIC_KEY:STRING=//p' "$build/CMakeCache.txt")" ]; then
  echo "the build checks update signatures; skipped"
  exit 77
fi
cd "$src"
fail() {
  echo "FAIL: $*"
  echo "--- console ($work/run/console.txt):"; tail -40 "$work/run/console.txt" 2>/dev/null || true
  echo "--- game.log:"; grep -a '#demo\|#update\|ERROR\|WARN' "$work/persistent/Log/game.log" 2>/dev/null | tail -40 || true
  exit 1
}
# The lines of game.log that carry TEXT, in order, each after the one before.
in_order() {
  local log=$1; shift
  awk -v want="$(printf '%s\n' "$@")" 'BEGIN { n = split(want, w, "\n"); i = 1 }
    i <= n && index($0, w[i]) { i++ } END { if (i <= n) { print w[i]; exit 1 } }' "$log"
}
log="$work/persistent/Log/game.log"

scripts/pack-demo "$work" 2>"$work/pack.err" || { cat "$work/pack.err"; exit 1; }

# First run: the update is downloaded and installed, then the whole duel.
code=0
scripts/play-demo "$work" || code=$?
[ "$code" -eq 0 ] || fail "the first run exited with $code"
missing=$(in_order "$log" "update: switched to 1.0.1" "demo: screen login" "demo: logged in as Alice" \
  "demo: screen lobby" "update: 1.0.1 reached the lobby" "demo: screen table" "demo: round 1 played" \
  "demo: round 5 played" "demo: duel over" "demo: screen result") || fail "missing from game.log, or out of order: $missing"
if grep -a '\[error\]\|\[exception\]' "$work/run/console.txt"; then fail "errors on the console"; fi
# The report at exit lists what is still open: after the result, nothing.
if sed -n '/#demo: screen result/,$p' "$log" | grep -a 'open bundle'; then fail "bundles left open at exit"; fi
status=0
for name in login lobby table round result; do
  shot="$work/screenshots/$name.png"
  [ -f "$shot" ] || fail "no $name screenshot"
  if ! "$compare" "$src/game/demo/expected/$name.png" "$shot" "$work/screenshots/$name.diff.png"; then
    status=1
  fi
done
[ "$status" -eq 0 ] || fail "screenshots differ from game/demo/expected (regenerate with scripts/demo-references if the change is meant)"

if [ "$only" = --first-run-only ]; then
  echo "the demo played its duel and matched its five references"
  exit 0
fi

# Second run, same persistent folder: no download, avatars from the cache, the same duel.
scripts/play-demo "$work" --fps 240 || fail "the second run exited with $?"
grep -aq 'update: version 1.0.1 is current' "$log" || fail "the second run did not find its version current"
if grep -aq 'update: downloading' "$log"; then fail "the second run downloaded again"; fi
grep -aq 'LoadImageLocal' "$log" || fail "the second run did not show the avatars from the cache"
for name in lobby result; do
  "$compare" "$src/game/demo/expected/$name.png" "$work/screenshots/$name.png" "$work/screenshots/$name.diff.png" ||
    fail "the second run's $name screen differs"
done

# The failure paths: each shows its message and quits with its code instead of waiting for ever.
fails_with() {
  local want=$1 line=$2 code=0
  shift 2
  env "$@" scripts/play-demo "$work" --fps 240 || code=$?
  [ "$code" -eq "$want" ] || fail "with $* the game exited with $code, not $want"
  grep -aq "demo: failed: $line" "$log" || fail "with $* the failure was not logged ($line)"
}
rules() {
  printf '{"game": {"name": "duel", "seed": 7}, "rules": [%s]}\n' "$1" >"$work/rules.json"
  echo "DEMO_GAME_RULES=$work/rules.json"
}
fails_with 2 "the game server at 127.0.0.1:1 is unreachable" DEMO_GAME_PORT=1
fails_with 3 "the game server refused the login: bad name" \
  "$(rules '{"on": "login", "reply": {"content": "{\"ok\": false, \"error\": \"bad name\"}"}}')"
fails_with 2 "the game server did not answer 'rooms' within 10 seconds" "$(rules '{"on": "rooms", "ignore": true}')"
echo "the demo played its duel, matched its five references, started again without a download, and failed cleanly"
