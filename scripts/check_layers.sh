#!/usr/bin/env bash
# Fails when a file includes a folder above its layer, as src/layers.txt gives
# the layers. Every source file is checked: src/ and python, fuzz, tools and bench.
# Usage: scripts/check_layers.sh [ROOT]  (ROOT: the tree to check, by default
# this one; the table is always this tree's own)
set -euo pipefail
table="$(cd "$(dirname "$0")/.." && pwd)/src/layers.txt"
cd "${1:-$(dirname "$0")/..}"

declare -A below=()
declare -a layers=()
while read -r layer rest; do
  [ -n "$layer" ] && [ "${layer:0:1}" != "#" ] || continue
  below[$layer]=$rest
  layers+=("$layer")
done <"$table"

# The layer a folder belongs to: its own entry, else the mode pattern.
layer_of() {
  if [ -n "${below[$1]+set}" ]; then
    echo "$1"
  elif [[ "$1" == modes/* && "$1" != modes/*/* ]]; then
    echo "modes/*"
  else
    return 1
  fi
}

# Everything a layer may include, the layers it names and all below them.
declare -A reach=()
reach_of() {
  local layer=$1 all="" next
  for next in ${below[$layer]}; do
    all+=" $next $(reach_of "$next")"
  done
  echo "$all" | tr ' ' '\n' | sort -u | tr '\n' ' '
}
for layer in "${layers[@]}"; do reach[$layer]=$(reach_of "$layer"); done

folder_of() {
  case "$1" in
    src/*) dirname "${1#src/}" ;;
    *) echo "${1%%/*}" ;;
  esac
}

status=0
while IFS= read -r file; do
  folder=$(folder_of "$file")
  if ! layer=$(layer_of "$folder"); then
    echo "$file: folder $folder has no layer in src/layers.txt" >&2
    status=1
    continue
  fi
  allowed="$folder ${reach[$layer]}"
  while IFS= read -r included; do
    [[ "$included" == */* ]] || continue  # a file beside it
    target=$(dirname "$included")
    ok=0
    for pattern in $allowed; do
      # shellcheck disable=SC2053  # the pattern is meant to match as a glob
      if [[ "$target" == $pattern ]]; then
        ok=1
        break
      fi
    done
    if [ "$ok" = 0 ]; then
      echo "$file includes \"$included\", above its layer ($folder may include: $allowed)" >&2
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <({
  [ -d src ] && find src -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' \)
  for top in python fuzz tools bench; do
    [ -d "$top" ] && find "$top" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \)
  done
} | sort)
exit $status
