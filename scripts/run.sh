#!/usr/bin/env bash
# Sets everything up, builds twk and starts it.  With no arguments it opens the demo company
# (created on first start); any arguments are passed to twk (see `scripts/run.sh --help`).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/bootstrap.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target twk
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "twk: no display found; starting on a virtual X display (xvfb-run)." >&2
  exec xvfb-run -a build/bin/twk "${@:---demo}"
fi
exec build/bin/twk "${@:---demo}"
