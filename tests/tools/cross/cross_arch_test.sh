#!/usr/bin/env bash
# Scripts packed on the build machine must be the very bytes the target's packer makes, and must play on the
# target exactly as they play on the build machine: same exit code, same console, same game.log lines.
# usage: cross_arch_test.sh HOST_PACK HOST_PLAYER TARGET_PACK TARGET_PLAYER DEMO_DIR WORK_DIR
set -euo pipefail
host_pack=$1 host_player=$2 target_pack=$3 target_player=$4 demo=$5 work=$6
rm -rf "$work" && mkdir -p "$work"

for form in "" "--strip" "--plain" "--source"; do
  name=${form#--}; name=${name:-default}
  # shellcheck disable=SC2086
  "$host_pack" scripts "$demo/scripts" "$work/host-$name" $form >/dev/null
  # shellcheck disable=SC2086
  "$target_pack" scripts "$demo/scripts" "$work/target-$name" $form >/dev/null
  if ! diff -r "$work/host-$name" "$work/target-$name" >/dev/null; then
    echo "packing${form:+ with $form} differs between the build machine and the target:"
    diff -r "$work/host-$name" "$work/target-$name" || true
    exit 1
  fi
done

# Deterministic runs of the host-packed game on both players; timestamps are the only allowed difference.
play() {
  local player=$1 dir=$2
  mkdir -p "$dir/data" "$dir/persistent"
  cp "$work/host-default"/* "$dir/data/"
  cp "$demo/client_version" "$dir/data/client_version"
  set +e
  # Without its bundles the demo says so and quits with its content code, 4: the same path on both.
  "$player" --data "$dir/data" --persistent "$dir/persistent" --frames 600 --fixed-dt 0.016 \
    2>"$dir/console.txt"
  echo $? >"$dir/rc"
  set -e
  # game.log lines start with "yyyy-MM-dd hh:mm:ss,fff#"; both outputs name the folders they were given.
  sed -E -e $'s/^(\xef\xbb\xbf)?[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2},[0-9]{3}#//' -e "s|$dir|DIR|g" \
    "$dir/persistent/Log/game.log" >"$dir/log.txt"
  # Start-up reports how long it took, which no two runs share.
  sed -E -e "s|$dir|DIR|g" -e 's/cost time: [0-9.e+-]+/cost time: T/' "$dir/console.txt" >"$dir/console.norm"
}
play "$host_player" "$work/run-host"
play "$target_player" "$work/run-target"

status=0
for f in rc console.norm log.txt; do
  if ! diff "$work/run-host/$f" "$work/run-target/$f"; then
    echo "the target's run differs from the build machine's in $f"
    status=1
  fi
done
if [ "$(cat "$work/run-target/rc")" -ne 4 ]; then
  echo "the target's player exited with $(cat "$work/run-target/rc")"
  cat "$work/run-target/console.txt"
  status=1
fi
exit $status
