#!/usr/bin/env bash
# Fresh machine to tested build: installs what is missing, builds the core
# with clang's AddressSanitizer and UndefinedBehaviorSanitizer, runs the core tests
# there, gives each fuzz target a short bounded run, then builds everything
# optimised and runs the windows' tests and the install test there (CTest's
# summary closes the output).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

CORPUS="$(scripts/corpus.sh)"
export ORVEL_CORPUS="$CORPUS"
JOBS="$(nproc)"
SECONDS=0
stage() { echo "== $1 (at ${SECONDS}s)"; }

stage "format"
# Every C++ file as clang-format writes it; a drift fails the run here, first.
git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run --Werror

stage "sanitizer build (core)"
# A unity build: the core's many small sources and tests compile in batches,
# which spares a sixth of the compiler's time on the same headers; the tests
# share one precompiled GoogleTest. clang builds this tree in little more
# than half GCC's time; the optimised tree below is built by GCC, as users
# build the programs.
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DORVEL_GUI=OFF -DORVEL_BENCH=OFF \
    -DORVEL_SANITIZE=ON -DCMAKE_UNITY_BUILD=ON -DORVEL_PCH=ON -DORVEL_CORPUS_DIR="$CORPUS" >/dev/null
cmake --build build-asan
stage "core tests under ASan+UBSan"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$JOBS" -LE nosan

stage "fuzz"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVEL_GUI=OFF -DORVEL_TESTS=OFF -DORVEL_BENCH=OFF -DORVEL_FUZZ=ON -DCMAKE_UNITY_BUILD=ON >/dev/null
# Only the fuzz targets and what they link: the rest is built and tested above and below.
fuzz_targets=()
for d in fuzz/*/; do
    [[ -f "$d/CMakeLists.txt" ]] && fuzz_targets+=("fuzz_$(basename "$d")")
done
cmake --build build-fuzz --target "${fuzz_targets[@]}"
scripts/fuzz.sh build-fuzz 20

# Its own tree, optimised without debug information (a fifth faster to build
# than the programs' RelWithDebInfo tree in build/, which it leaves alone).
# The core's tests ran above under the sanitizers; here come the windows'
# tests and the installed tree, over the optimised programs. The core builds
# in unity batches, and the windows and their tests each share one
# precompiled set of Qt headers.
stage "build"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEL_CORE_TESTS=OFF \
    -DCMAKE_UNITY_BUILD=ON -DORVEL_PCH=ON -DORVEL_CORPUS_DIR="$CORPUS" >/dev/null
cmake --build build-test
stage "tests"
ctest --test-dir build-test --output-on-failure -j "$JOBS" -L 'gui|install'
