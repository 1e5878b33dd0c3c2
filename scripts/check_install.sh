#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks that a host can use it:
# a small C program built with pkg-config links the plug-in, prepares it with
# the installed demonstration tables and groups a request; the same program
# built by CMake with find_package(talvik) does too; a second one loads it
# with dlopen; the installed command groups with the tables beside it and
# compares them with the second demonstration set installed beside them; the
# installed Python package, when the build made one, groups with its own.
# Usage: check_install.sh BUILD_DIR
# HOST_CFLAGS adds compiler flags for the hosts (a sanitizer build of the
# plug-in needs its sanitizers in the host too).
set -euo pipefail
build=${1:?usage: check_install.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
pc=$(find "$work/prefix" -name talvik.pc)
export PKG_CONFIG_PATH=$(dirname "$pc")

request='{"Group":"EM","Spell":{"Id":"H1","Episodes":[{"Id":"1","Age":"40","Invest":["13","03"],"Treat":["11","01"]}]}}'
expected='{"Success":true,"Id":"H1","Episodes":[{"Id":"1","Success":true,"HRG":"VB01Z"}]}'

cat >"$work/host.c" <<'C'
#include <stdio.h>
#include <string.h>
#include <talvik/talvik.h>

int main(int argc, char** argv) {
  char response[4096];
  if (argc != 3 || !CS_Prepare(argv[1])) return 2;
  unsigned count = CS_Process(0, argv[2], response, sizeof response);
  if (count == 0 || count >= sizeof response) return 3;
  printf("%s %s\n", CS_PluginName(), response);
  return 0;
}
C
cat >"$work/loader.c" <<'C'
#include <dlfcn.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!plugin) return 2;
  bool (*prepare)(const char*) = (bool (*)(const char*))dlsym(plugin, "CS_Prepare");
  unsigned (*process)(int32_t, const char*, char*, unsigned) =
      (unsigned (*)(int32_t, const char*, char*, unsigned))dlsym(plugin, "CS_Process");
  char response[4096];
  if (!prepare || !process || !prepare(argv[2])) return 3;
  unsigned count = process(0, argv[3], response, sizeof response);
  if (count == 0 || count >= sizeof response) return 4;
  printf("%s\n", response);
  return dlclose(plugin);
}
C
tables=$(pkg-config --variable=tablesdir talvik)
libdir=$(pkg-config --variable=libdir talvik)
cc -std=c11 -Wall -Wextra -Werror ${HOST_CFLAGS:-} -o "$work/host" "$work/host.c" \
  $(pkg-config --cflags --libs talvik) -Wl,-rpath,"$libdir"
cc -std=c11 -Wall -Wextra -Werror ${HOST_CFLAGS:-} -o "$work/loader" "$work/loader.c" \
  $(pkg-config --cflags talvik) -ldl

mkdir "$work/cmake-host"
cat >"$work/cmake-host/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(host LANGUAGES C)
find_package(talvik 1 REQUIRED)
add_executable(host ../host.c)
target_link_libraries(host PRIVATE talvik::talvik)
file(WRITE "${CMAKE_BINARY_DIR}/tables.txt" "${talvik_TABLES_DIR}")
CMAKE
cmake -S "$work/cmake-host" -B "$work/cmake-host/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_C_FLAGS="-Wall -Wextra -Werror ${HOST_CFLAGS:-}" >/dev/null
cmake --build "$work/cmake-host/build" >/dev/null

fail() { echo "check_install: $*" >&2; exit 1; }
passed=0
check() { passed=$((passed + 1)); }
[ "$("$work/host" "$tables" "$request")" = "Talvik $expected" ] || fail "the linked host got no grouping"
check
[ "$(realpath "$(cat "$work/cmake-host/build/tables.txt")")" = "$(realpath "$tables")" ] ||
  fail "find_package(talvik) names other tables: $(cat "$work/cmake-host/build/tables.txt")"
[ "$("$work/cmake-host/build/host" "$tables" "$request")" = "Talvik $expected" ] ||
  fail "the host built with find_package(talvik) got no grouping"
check
[ "$("$work/loader" "$(pkg-config --variable=plugin talvik)" "$tables" "$request")" = "$expected" ] ||
  fail "the loading host got no grouping"
check
[ "$(echo "$request" | "$work/prefix/bin/talvik" group -q -j 1)" = "$expected" ] ||
  fail "the installed command did not group with its demonstration tables"
check
next="$(dirname "$tables")/demo-next/"
[ -f "$next/Code.csv.enc" ] || fail "the second demonstration table set is not installed beside the first"
echo "$request" | "$work/prefix/bin/talvik" compare -q -j 1 --tables "$tables" --tables "$next" ||
  fail "the installed command did not compare the two demonstration table sets"
check
for set in demo demo-next; do
  "$work/prefix/bin/talvik" tariffs check "$(dirname "$(dirname "$tables")")/tariffs/$set" >/dev/null ||
    fail "the demonstration tariff set $set is not installed beside the tables, or is faulty"
done
check
package=$(find "$work/prefix" -path '*-packages/talvik/__init__.py')
if [ -n "$package" ]; then
  [ "$(cd "$work" && PYTHONPATH=$(dirname "$(dirname "$package")") ${PYTHON:-python3} -c \
      'import sys, talvik; print(talvik.Grouper().group_json(sys.argv[1]))' "$request")" = "$expected" ] ||
    fail "the installed Python package did not group with the demonstration tables"
  check
fi
echo "check_install: $passed passed, 0 failed"
