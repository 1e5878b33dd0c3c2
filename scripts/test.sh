#!/usr/bin/env bash
# Sets up and builds Talvik, then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh "$@"
ctest --test-dir "${TALVIK_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
