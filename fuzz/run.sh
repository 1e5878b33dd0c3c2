#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (installing clang and its fuzzer
# runtime when they are missing) and runs them side by side for SECONDS
# each (default 120), each on a copy of its seed corpus (fuzz/corpus/<target>/)
# with its dictionary (fuzz/<target>.dict) when it has one. Exits non-zero when a
# target finds a crash, a leak, a hang (an input taking over 10 s) or a failed
# check; the input is then left in the reported folder and the log is shown.
#
#   bash fuzz/run.sh [SECONDS]        TALVIK_FUZZ_BUILD_DIR (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
build_dir=${TALVIK_FUZZ_BUILD_DIR:-build-fuzz}
targets=(process tables schema cli_lines reader)

missing=()
for package in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTALVIK_FUZZ=ON \
  -DTALVIK_BUILD_TESTS=OFF -DTALVIK_BUILD_BENCHMARKS=OFF -DTALVIK_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --target fuzz_targets -j "$(nproc)"

work=$(mktemp -d "${TMPDIR:-/tmp}/talvik-fuzz-run.XXXXXX")
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/findings"
  cp fuzz/corpus/"$target"/* "$work/$target/corpus/"
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
  "$build_dir/fuzz/talvik_${target}_fuzzer" -max_total_time="$seconds" -timeout=10 \
    -max_len=16384 -print_final_stats=1 -artifact_prefix="$work/$target/findings/" \
    "${dict[@]}" "$work/$target/corpus" >"$work/$target/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$target/log" | grep -o '[0-9]*$')
    coverage=$(grep -o '^#[0-9]*.*DONE *cov: [0-9]*' "$work/$target/log" | grep -o '[0-9]*$' || true)
    echo "fuzz $target: ${runs:-?} inputs in ${seconds} s, coverage ${coverage:-?}, no finding"
  else
    failed=1
    echo "fuzz $target: FAILED; the input is in $work/$target/findings/"
    tail -n 60 "$work/$target/log"
  fi
done
[ "$failed" = 0 ] || exit 1
rm -rf "$work"
