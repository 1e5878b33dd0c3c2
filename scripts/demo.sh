#!/usr/bin/env bash
# Sets up and builds Talvik, then groups the bundled example requests with the
# demonstration tables and prints the responses; checks them against the
# expected responses; prices them with the demonstration tariffs, a CSV
# extract with the reasons for each amount; and compares the two
# demonstration years on them, the HRGs that change and the money moved,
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
echo "== the examples priced with build/tariffs/demo" >&2
for file in "${requests[@]}"; do
  build/talvik group --quiet --tariffs build/tariffs/demo "$file"
done
echo "== examples/extract.csv priced, each amount with its reasons (Price.Why)" >&2
status=0
build/talvik group --quiet --tariffs build/tariffs/demo --explain examples/extract.csv || status=$?
# The extract holds a row that cannot be read on purpose (exit 1).
[ "$status" -le 1 ] || exit "$status"
echo "== why APC-ME-3 is paid what it is" >&2
grep '"APC-ME-3"' examples/apc-episodes.jsonl | build/talvik explain --tariffs build/tariffs/demo
echo "== the two demonstration years side by side: their tables and their tariffs" >&2
cat "${requests[@]}" >build/demo-requests.jsonl
status=0
build/talvik compare --tables demo=build/tables/demo --tables next=build/tables/demo-next \
  --tariffs build/tariffs/demo --tariffs build/tariffs/demo-next \
  --report build/demo-compare.html build/demo-requests.jsonl >/dev/null || status=$?
# Differences are what this comparison is for (exit 1); anything else is a failure.
[ "$status" -le 1 ] || exit "$status"
echo "== the report: build/demo-compare.html" >&2
