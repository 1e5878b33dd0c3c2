#!/usr/bin/env bash
# Installs the packages of build/packages/ (scripts/package.sh) with apt into a
# fresh Debian root, as a user installs them, and checks that they work there:
# talvik groups an example and talvik --version runs, man talvik-group shows
# the page and bash completes talvik's commands, a C host builds with
# pkg-config and groups, the Python package imports and groups, and the
# PostgreSQL extension is created, groups and prices on a throwaway server.
# Then it purges them and checks that nothing they installed or made is left
# behind.
#
# The root is Debian bookworm (debootstrap, minbase), made once and kept as a
# tar file with the packages apt downloaded for it, under TALVIK_CHECK_CACHE
# (by default /var/cache/talvik-check), so that later runs and fresh clones
# reuse both. Needs root (or sudo) for debootstrap, chroot and mount.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" != 0 ]; then
  exec sudo --preserve-env=TALVIK_CHECK_CACHE bash "$0" "$@"
fi
shopt -s nullglob
packages=(build/packages/*.deb)
[ ${#packages[@]} -gt 0 ] || { echo "check_packages: no packages in build/packages/; run scripts/package.sh" >&2; exit 2; }

suite=bookworm
cache=${TALVIK_CHECK_CACHE:-/var/cache/talvik-check}
base="$cache/$suite-minbase.tar"
archives="$cache/archives"
mirror=http://deb.debian.org/debian
security=http://deb.debian.org/debian-security
export DEBIAN_FRONTEND=noninteractive
mkdir -p "$archives/partial"

if ! command -v debootstrap >/dev/null; then
  apt-get update -q
  apt-get install -y -q --no-install-recommends debootstrap
fi

if [ ! -f "$base" ]; then
  echo "check_packages: making the $suite root (once; kept in $base)"
  fresh=$(mktemp -d /var/tmp/talvik-debootstrap.XXXXXX)
  debootstrap --variant=minbase --cache-dir="$archives" "$suite" "$fresh" "$mirror" >"$fresh.log" 2>&1 ||
    { cat "$fresh.log" >&2; rm -rf "$fresh" "$fresh.log"; exit 1; }
  tar --numeric-owner -C "$fresh" -cf "$base.part" .
  mv "$base.part" "$base"
  rm -rf "$fresh" "$fresh.log"
fi

root=$(mktemp -d /var/tmp/talvik-check.XXXXXX)
cleanup() {
  local mounted
  for mounted in "$root/var/cache/apt/archives" "$root/proc"; do
    mountpoint -q "$mounted" 2>/dev/null && umount "$mounted"
  done
  # Never delete through a mount that is still there (the cache of packages).
  if grep -q " $root/" /proc/mounts; then
    echo "check_packages: $root still has mounts; left in place" >&2
  else
    rm -rf "$root"
  fi
}
trap cleanup EXIT
tar --numeric-owner -C "$root" -xf "$base"
chmod 755 "$root"  # the system's root: apt's own user and postgres read below it
mount -t proc proc "$root/proc"
mount --bind "$archives" "$root/var/cache/apt/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
SOURCES
# Downloaded packages stay in the cache for the next run.
echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$root/etc/apt/apt.conf.d/10keep-packages"
apt-config dump | grep -i '^Acquire::.*::Proxy' >"$root/etc/apt/apt.conf.d/10proxy" || true
# A root without services: no package may start one here (invoke-rc.d asks this).
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mkdir -p "$root/etc/postgresql-common/createcluster.d"
echo "create_main_cluster = false" >"$root/etc/postgresql-common/createcluster.d/no-main.conf"

mkdir -p "$root/tmp/packages" "$root/tmp/check"
cp "${packages[@]}" "$root/tmp/packages/"
cp examples/apc-one-episode.jsonl examples/apc-one-episode.expected.jsonl "$root/tmp/check/"
chmod -R a+rX "$root/tmp/packages" "$root/tmp/check"
names=()
files=()
for package in "${packages[@]}"; do
  names+=("$(dpkg-deb -f "$package" Package)")
  files+=("/tmp/packages/$(basename "$package")")
done

in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
# The files of the root, but for what apt, dpkg and the checks keep changing.
tree() {
  in_root find / -xdev \( -path /proc -o -path /tmp -o -path /var/tmp -o -path /var/cache \
    -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log -o -path /root \) -prune \
    -o -print | sort
}

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
  echo "check_packages: $*" >&2
  failed=$((failed + 1))
}

echo "check_packages: installing ${names[*]} with apt"
in_root apt-get update -q >/dev/null
# What the checks themselves use, beside the packages: a compiler, pkg-config,
# man and bash's completion.
if ! in_root apt-get install -y -q --no-install-recommends "${files[@]}" \
  gcc libc6-dev pkgconf man-db bash-completion >"$root/tmp/install.log" 2>&1; then
  cat "$root/tmp/install.log" >&2
  exit 1
fi
in_root dpkg-query -L "${names[@]}" | sort -u >"$root/tmp/owned.txt"
tree >"$root/tmp/installed.txt"

request='{"Group":"EM","Spell":{"Id":"H1","Episodes":[{"Id":"1","Age":"40","Invest":["13","03"],"Treat":["11","01"]}]}}'
expected='{"Success":true,"Id":"H1","Episodes":[{"Id":"1","Success":true,"HRG":"VB01Z"}]}'

# The command, with the demonstration tables it finds itself.
if in_root talvik group -q -j 2 /tmp/check/apc-one-episode.jsonl -o /tmp/check/grouped.jsonl &&
  cmp -s "$root/tmp/check/grouped.jsonl" "$root/tmp/check/apc-one-episode.expected.jsonl"; then
  pass
else
  fail "talvik group did not give the example's expected responses"
fi
version=$(in_root talvik --version) || true
[[ $version == "talvik $(dpkg-deb -f build/packages/talvik_*.deb Version)"* ]] && pass ||
  fail "talvik --version says: $version"
in_root talvik tariffs check /usr/share/talvik/tariffs/demo >/dev/null && pass ||
  fail "the demonstration tariffs are not where the command's page says"

# The manual pages and completion.
page=$(in_root env MANPAGER=cat MANWIDTH=80 man talvik-group 2>&1) || true
[[ $page == *"--tables"* && $page == *"EXIT STATUS"* ]] && pass || fail "man talvik-group: $page"
in_root env MANPAGER=cat man 5 talvik-tariff-set >/dev/null 2>&1 && pass ||
  fail "man 5 talvik-tariff-set shows no page"
[ -f "$root/usr/share/doc/talvik/html/commands/group.html" ] && pass ||
  fail "the documentation is not in /usr/share/doc/talvik/html"
completed=$(in_root bash -c '. /usr/share/bash-completion/bash_completion
  _completion_loader talvik
  COMP_LINE="talvik tables c"; COMP_POINT=${#COMP_LINE}; _talvik; echo "${COMPREPLY[*]}"') || true
[ "$completed" = check ] && pass || fail "bash completes 'talvik tables c' with '$completed'"

# A C host built with pkg-config.
cat >"$root/tmp/check/host.c" <<'C'
#include <stdio.h>
#include <talvik/talvik.h>

int main(int argc, char** argv) {
  char response[4096];
  if (argc != 3 || !CS_Prepare(argv[1])) return 2;
  unsigned count = CS_Process(0, argv[2], response, sizeof response);
  if (count == 0 || count >= sizeof response) return 3;
  printf("%s\n", response);
  return 0;
}
C
if in_root sh -c 'cc -Wall -Werror -o /tmp/check/host /tmp/check/host.c $(pkg-config --cflags --libs talvik)'; then
  got=$(in_root sh -c '/tmp/check/host "$(pkg-config --variable=tablesdir talvik)" "$1"' host "$request") || true
  [ "$got" = "$expected" ] && pass || fail "the C host got: $got"
else
  fail "a C host does not build with pkg-config"
fi

# The Python package.
got=$(in_root python3 -c 'import sys, talvik; print(talvik.Grouper().group_json(sys.argv[1]))' \
  "$request" 2>&1) || true
[ "$got" = "$expected" ] && pass || fail "the Python package got: $got"

# The PostgreSQL extension, on a server of its own that listens on a socket only.
pg=$(ls -d "$root"/usr/lib/postgresql/*/bin | head -n 1)
pg=${pg#"$root"}
as_postgres() { in_root runuser -u postgres -- "$@"; }
in_root install -d -o postgres -g postgres /tmp/check/pg /tmp/check/pgsocket
if as_postgres "$pg/initdb" -D /tmp/check/pg/data -A trust >/dev/null &&
  as_postgres "$pg/pg_ctl" -D /tmp/check/pg/data -l /tmp/check/pg/log -w \
    -o "-c listen_addresses= -k /tmp/check/pgsocket" start >/dev/null; then
  got=$(as_postgres psql -h /tmp/check/pgsocket -d postgres -X -A -t -v ON_ERROR_STOP=1 \
    -c 'CREATE EXTENSION talvik' -c "SELECT talvik.group('$request'::jsonb) -> 'Episodes' -> 0 ->> 'HRG'" \
    -c "SELECT talvik.price('$request'::jsonb) ? 'Total'" 2>&1) || true
  # Grouped, and priced with the demonstration tariffs the package installs.
  [ "$(echo "$got" | tail -n 2 | paste -sd ' ')" = "VB01Z t" ] && pass ||
    fail "the PostgreSQL extension: $got"
  as_postgres "$pg/pg_ctl" -D /tmp/check/pg/data -w -m fast stop >/dev/null || fail "the server did not stop"
else
  fail "the throwaway PostgreSQL server did not start: $(cat "$root/tmp/check/pg/log" 2>/dev/null)"
fi

# Purged, nothing of theirs is left: no file they installed, no directory only
# they had, no file that was not there before the checks ran.
if in_root apt-get purge -y -q "${names[@]}" >"$root/tmp/purge.log" 2>&1; then
  pass
else
  cat "$root/tmp/purge.log" >&2
  fail "apt-get purge failed"
fi
left=$(in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${names[@]}" 2>/dev/null |
  grep -v '^un ' || true)
[ -z "$left" ] && pass || fail "dpkg still knows: $left"
leftovers=()
while read -r path; do
  [ -n "$path" ] || continue
  [ -e "$root$path" ] || [ -L "$root$path" ] || continue
  [ -d "$root$path" ] && ! [ -L "$root$path" ] && in_root dpkg-query -S "$path" >/dev/null 2>&1 && continue
  leftovers+=("$path")
done <"$root/tmp/owned.txt"
tree >"$root/tmp/purged.txt"
while read -r path; do leftovers+=("$path (new)"); done < <(comm -13 "$root/tmp/installed.txt" "$root/tmp/purged.txt")
if [ ${#leftovers[@]} -eq 0 ]; then
  pass
else
  fail "left behind after purging: ${leftovers[*]}"
fi

echo "check_packages: $passed passed, $failed failed"
[ "$failed" = 0 ]
