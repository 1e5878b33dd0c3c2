#!/usr/bin/env bash
# Fails when a file under src/ includes a folder above its layer. The layers are
# written down beside the subsystem targets in the top-level CMakeLists.txt;
# this is the one place that enforces them.
# Usage: scripts/check_layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The folders each layer may include from, besides the standard library and the
# packages. A mode folder may include its own files and those of src/modes
# itself, but not another mode's.
allowed_for() {
  case "$1" in
    model) echo "model" ;;
    refdata) echo "refdata model" ;;
    rules) echo "rules refdata model" ;;
    validation) echo "validation refdata model" ;;
    modes) echo "modes rules validation refdata model" ;;
    modes/*) echo "$1 modes rules validation refdata model" ;;
    plugin) echo "plugin modes/* modes rules validation refdata model talvik" ;;
    cli) echo "cli plugin modes/* modes rules validation refdata model talvik" ;;
    *) return 1 ;;
  esac
}

status=0
while IFS= read -r file; do
  layer=$(dirname "${file#src/}")
  if ! allowed=$(allowed_for "$layer"); then
    echo "$file: folder src/$layer has no layer" >&2
    status=1
    continue
  fi
  while IFS= read -r included; do
    folder=$(dirname "$included")
    ok=0
    for pattern in $allowed; do
      # shellcheck disable=SC2053  # the pattern is meant to match as a glob
      if [[ "$folder" == $pattern ]]; then
        ok=1
        break
      fi
    done
    if [ "$ok" = 0 ]; then
      echo "$file includes \"$included\", above its layer ($layer may include: $allowed)" >&2
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' \) | sort)
exit $status
