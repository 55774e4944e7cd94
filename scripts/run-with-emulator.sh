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
  # The emulator's console: it reads its commands from this script's
  # standard input (the terminal of `make run`; an asynchronous command would
  # otherwise get /dev/null). The station itself reads nothing from there.
  "$emu" --link "$link" --commands <&0 &
  emu_pid=$!
  trap 'kill $emu_pid 2>/dev/null || true; wait $emu_pid 2>/dev/null || true; rm -f "$link"; rmdir "$dir" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
  export ECFSTATION_PORTS="$link${ECFSTATION_PORTS:+:$ECFSTATION_PORTS}"
  if [ -t 0 ]; then
    echo "Emulated printer: $link (its name in the port list: ttyECFEMU)."
    echo "Type its commands here, each followed by Enter: \"help\" lists them (paper out, busy 3, frames...)."
  fi
fi
# The stand-in online service, and the settings that point the station to
# it (written only where no settings file of someone else's is in the way).
online="$build/testing/fakeonline/fakeonline"
ini="$(dirname "$station")/ecfstation.ini"
marker="; written by run-with-emulator.sh"
# The station identity both sides know (the key is a secret of this trial
# setup only: the file is kept to its owner).
idaut=VQ0001
cnpj=11222333000181
ch=0123456789ABCDEF
if [ -x "$online" ]; then
  odir="$(mktemp -d)"
  # FAKEONLINE_OPTIONS adds the stand-in's own switches (refusals, delay,
  # silence: fakeonline --help), split at blanks.
  # shellcheck disable=SC2086
  "$online" --addr-file "$odir/addr" --idaut "$idaut" --cnpj "$cnpj" --ch "$ch" ${FAKEONLINE_OPTIONS:-} >/dev/null &
  online_pid=$!
  for _ in $(seq 50); do [ -e "$odir/addr" ] && break; sleep 0.1; done
  if [ -e "$odir/addr" ]; then
    if [ ! -e "$ini" ] || head -n 1 "$ini" | grep -qxF "$marker"; then
      (umask 077 && printf '%s\n[Online]\nHost=%s\n[Estacao]\nIdAut=%s\nCNPJ=%s\nCH=%s\n' \
        "$marker" "$(cat "$odir/addr")" "$idaut" "$cnpj" "$ch" >"$ini")
      chmod 600 "$ini"
      echo "Online service stand-in on $(cat "$odir/addr"):8050 (any portal e-mail and password)"
    else
      echo "$ini is not ours: the online pages use the host it names" >&2
    fi
  fi
fi
cleanup() {
  if [ -n "${emu_pid:-}" ]; then kill "$emu_pid" 2>/dev/null || true; wait "$emu_pid" 2>/dev/null || true; fi
  if [ -n "${link:-}" ]; then rm -f "$link"; rmdir "$dir" 2>/dev/null || true; fi
  if [ -n "${online_pid:-}" ]; then kill "$online_pid" 2>/dev/null || true; wait "$online_pid" 2>/dev/null || true; fi
  if [ -n "${odir:-}" ]; then rm -f "$odir/addr"; rmdir "$odir" 2>/dev/null || true; fi
}
trap cleanup EXIT
"$station" "$@"
