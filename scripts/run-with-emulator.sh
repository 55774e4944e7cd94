#!/usr/bin/env bash
# Starts ecfstation with an emulated printer listed among the serial ports,
# so the station can be tried without a printer.
# Usage: run-with-emulator.sh [BUILD_DIR [station arguments...]]
set -euo pipefail
build="${1:-build}"
if [ $# -gt 0 ]; then shift; fi
station="$build/mainwin/ecfstation"
emu="$build/testing/ecfemu/ecfemu"
if [ ! -x "$station" ]; then
  echo "ecfstation was not built ($station)" >&2
  exit 1
fi
if [ -x "$emu" ]; then
  # A folder of this run's own: the emulator refuses a link path that
  # already exists, such as one left behind by a run that was killed.
  dir="$(mktemp -d)"
  link="$dir/ttyECFEMU"
  "$emu" --link "$link" &
  emu_pid=$!
  trap 'kill $emu_pid 2>/dev/null || true; wait $emu_pid 2>/dev/null || true; rm -f "$link"; rmdir "$dir" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
  export ECFSTATION_PORTS="$link${ECFSTATION_PORTS:+:$ECFSTATION_PORTS}"
fi
"$station" "$@"
