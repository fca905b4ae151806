#!/usr/bin/env bash
# Builds the release and its Debian package: build/release/package/tabrino_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
(cd build/release && cpack -G DEB)
ls build/release/package/tabrino_*.deb
