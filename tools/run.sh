#!/usr/bin/env bash
# Builds the project and starts its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec build/default/bin/qleng-demo "$@"
