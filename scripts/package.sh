#!/usr/bin/env bash
# Builds the Debian packages into build/packages/: libtalvik1, libtalvik-dev,
# talvik, python3-talvik and postgresql-15-talvik, all of the project's one
# version, from a build of their own for /usr (build-deb/), then checks them
# with lintian (no error allowed). Installs what it needs first, as setup.sh
# does. Arguments go to cmake's configuration.
set -euo pipefail
cd "$(dirname "$0")/.."

tools=(dpkg-dev file lintian)
while read -r package; do
  [ -n "$package" ] && tools+=("$package")
done < scripts/packages.txt
missing=()
for package in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build=${TALVIK_PACKAGE_BUILD_DIR:-build-deb}
out=build/packages
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DTALVIK_BUILD_TESTS=OFF -DTALVIK_BUILD_BENCHMARKS=OFF \
  -DTALVIK_PYTHON_INSTALL_DIR=lib/python3/dist-packages "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -rf "$build/cpack"
if ! (cd "$build" && cpack -G DEB >cpack.log 2>&1); then
  cat "$build/cpack.log" >&2
  exit 1
fi
mkdir -p "$out"
rm -f "$out"/*.deb
cp "$build"/cpack/*.deb "$out"/
# Errors fail; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$out"/*.deb
ls -1 "$out"/*.deb
