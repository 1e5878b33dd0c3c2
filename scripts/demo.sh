#!/usr/bin/env bash
# Sets up and builds Talvik, then groups the bundled example requests with the
# demonstration tables and prints the responses; checks them against the
# expected responses, and compares the two demonstration table sets on them,
# writing build/demo-compare.html.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >&2
requests=()
for file in examples/*.jsonl; do
  case "$file" in *.expected.jsonl | *.explain.jsonl) continue ;; esac
  echo "== $file" >&2
  build/talvik group --quiet "$file"
  requests+=("$file")
done
echo "== the examples against their expected responses" >&2
for file in "${requests[@]}"; do
  build/talvik compare --quiet --expected "${file%.jsonl}.expected.jsonl" "$file"
done
echo "== build/tables/demo and build/tables/demo-next side by side" >&2
cat "${requests[@]}" >build/demo-requests.jsonl
status=0
build/talvik compare --tables build/tables/demo --tables build/tables/demo-next \
  --report build/demo-compare.html build/demo-requests.jsonl >/dev/null || status=$?
# Differences are what this comparison is for (exit 1); anything else is a failure.
[ "$status" -le 1 ] || exit "$status"
echo "== the report: build/demo-compare.html" >&2
