#!/usr/bin/env bash
# The generated bash completion completes what a user types: subcommands,
# options, grouping methods, and folders for --tables (also NAME=DIR) and for
# arguments that are folders.
# Usage: check_completion.sh COMPLETION_FILE
set -uo pipefail
completion=${1:?usage: check_completion.sh COMPLETION_FILE}
# shellcheck source=/dev/null
source "$completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir sets sets/demo second
touch sample.csv

passed=0
failed=0
# What completing LINE (the cursor at its end) offers, sorted, on one line.
completions() {
  COMP_LINE=$1
  COMP_POINT=${#1}
  COMPREPLY=()
  _talvik
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
expect() {
  local line=$1 expected=$2 got
  got=$(completions "$line")
  if [ "$got" = "$expected" ]; then
    passed=$((passed + 1))
  else
    echo "completing '$line': expected '$expected', got '$got'" >&2
    failed=$((failed + 1))
  fi
}

expect "talvik " "compare coverage explain group report schema serve tables tariffs testgen"
expect "talvik gr" "group"
expect "talvik tables " "build check dump"
expect "talvik tariffs s" "show"
expect "talvik --v" "--version"
expect "talvik group --ta" "--tables --tariffs"
expect "talvik group -q --kee" "--keep-columns"
expect "talvik tables build --" "--help"
expect "talvik group --mode A" "ACC APC"
expect "talvik explain --mode N" "NAC NCC NRD"
expect "talvik group --tables " "second sets"
expect "talvik group --tables se" "second sets"
expect "talvik group --tables=sec" "second"
expect "talvik serve --tables demo=sets/" "sets/demo"
expect "talvik compare --tables sets --tables s" "second sets"
expect "talvik tables check " "second sets"
expect "talvik tariffs diff sets " "second sets"
expect "talvik group sa" "sample.csv"
expect "talvik group -o sa" "sample.csv"
expect "talvik group --jobs 4 sa" "sample.csv"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
