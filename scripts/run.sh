#!/usr/bin/env bash
# Installs what is missing, builds the release and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
exec build/release/bin/tabrino "$@"
