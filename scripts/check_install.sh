#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks that a host can use it:
# a small C program built with pkg-config links the plug-in, prepares it with
# the installed demonstration tables and groups a request; a second one loads
# it with dlopen; the installed command groups with the tables beside it and
# compares them with the second demonstration set installed beside them.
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

fail() { echo "check_install: $*" >&2; exit 1; }
[ "$("$work/host" "$tables" "$request")" = "Talvik $expected" ] || fail "the linked host got no grouping"
[ "$("$work/loader" "$(pkg-config --variable=plugin talvik)" "$tables" "$request")" = "$expected" ] ||
  fail "the loading host got no grouping"
[ "$(echo "$request" | "$work/prefix/bin/talvik" group -q -j 1)" = "$expected" ] ||
  fail "the installed command did not group with its demonstration tables"
next="$(dirname "$tables")/demo-next/"
[ -f "$next/Code.csv.enc" ] || fail "the second demonstration table set is not installed beside the first"
echo "$request" | "$work/prefix/bin/talvik" compare -q -j 1 --tables "$tables" --tables "$next" ||
  fail "the installed command did not compare the two demonstration table sets"
echo "check_install: 4 passed, 0 failed"
