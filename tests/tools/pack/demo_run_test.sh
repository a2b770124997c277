#!/usr/bin/env bash
# Plays the demo's scripts packed at build time, without their bundles or servers: the game reports its
# version, cannot load its first screen, shows why and quits with its content code (4).
# usage: demo_run_test.sh PLAYER PACKED_SCRIPTS_DIR CLIENT_VERSION_FILE WORK_DIR
set -euo pipefail
player=$1
scripts=$2
version=$3
work=$4
# The packaged folder as pack-demo lays it out, less the bundles: the packed scripts and the client version.
rm -rf "$work" && mkdir -p "$work/persistent" "$work/data"
cp "$scripts"/* "$work/data/"
cp "$version" "$work/data/client_version"
data="$work/data"
set +e
"$player" --data "$data" --persistent "$work/persistent" --frames 600 --fixed-dt 0.016 \
  --screenshot 100:"$work/shot.png" \
  2>"$work/console.txt"
rc=$?
set -e
log="$work/persistent/Log/game.log"
if [ "$rc" -ne 4 ]; then
  echo "the player exited with $rc, not the game's content code 4"
  cat "$work/console.txt" "$log" 2>/dev/null
  exit 1
fi
if ! grep -q "client_version:$(cat "$version")" "$work/console.txt"; then
  echo "the client version was not reported"
  cat "$work/console.txt"
  exit 1
fi
for line in "demo: version $(cat "$version")" "demo: failed: the login screen did not load from its bundle"; do
  if ! grep -q "$line" "$log"; then
    echo "missing from game.log: $line"
    cat "$log"
    exit 1
  fi
done
# The screenshot of frame 100 (the failure message on screen) is a PNG of the screen's size (the player's
# default 1280x720).
size=$(od -An -tu1 -j16 -N8 "$work/shot.png" 2>/dev/null | tr -s ' ' | sed 's/^ //')
if [ "$(head -c 4 "$work/shot.png" 2>/dev/null | od -An -c | tr -d ' ')" != "211PNG" ] || [ "$size" != "0 0 5 0 0 0 2 208" ]; then
  echo "the screenshot of frame 100 is not a 1280x720 PNG (header size bytes: $size)"
  exit 1
fi
