#!/usr/bin/env bash
# Builds the project and starts its main job: for now the engine running a
# bundled example world, printed as CSV (extra arguments: --frames N).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
if [ "$#" -eq 0 ]; then set -- --frames 20; fi
exec build/default/bin/qleng-run tools/qleng-run/examples/two_discs.txt "$@"
