#!/usr/bin/env bash
# Builds the project and starts the program kn (extra arguments go to kn:
# a document to open, --nosplash, /Embedding, /Automation).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec build/default/bin/kn "$@"
