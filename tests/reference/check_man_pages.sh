#!/usr/bin/env bash
# The manual pages render without a warning, and the command has a page for
# itself and for each of its subcommands.
# Usage: check_man_pages.sh MAN_DIR TALVIK
set -euo pipefail
man_dir=${1:?usage: check_man_pages.sh MAN_DIR TALVIK}
talvik=${2:?usage: check_man_pages.sh MAN_DIR TALVIK}
passed=0
failed=0
fail() {
  echo "check_man_pages: $*" >&2
  failed=$((failed + 1))
}

pages=("$man_dir"/man1/*.1 "$man_dir"/man5/*.5)
for page in "${pages[@]}"; do
  [ -f "$page" ] || { fail "no page $page"; continue; }
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    fail "$(basename "$page") renders with warnings:"$'\n'"$warnings"
  else
    passed=$((passed + 1))
  fi
done

commands=$("$talvik" --help | sed -n '/^Subcommands:/,$p' | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
[ -n "$commands" ] || fail "talvik --help lists no commands"
for command in talvik $(printf 'talvik-%s\n' $commands); do
  if [ -f "$man_dir/man1/$command.1" ]; then
    passed=$((passed + 1))
  else
    fail "no page for $command"
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
