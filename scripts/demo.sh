#!/usr/bin/env bash
# Sets up and builds Talvik, then groups the bundled example requests with the
# demonstration tables and prints the responses.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >&2
for file in examples/*.jsonl; do
  case "$file" in *.expected.jsonl | *.explain.jsonl) continue ;; esac
  echo "== $file" >&2
  build/talvik group --quiet "$file"
done
