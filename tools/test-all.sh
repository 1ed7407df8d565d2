#!/bin/sh
# Runs every fuzz target for about a minute (tools/fuzz.sh) when clang with
# libFuzzer is at hand, then builds helixsieve twice (optimised, and with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test in
# both builds, then the threaded tests in a ThreadSanitizer build; a fuzz
# finding fails the run.
# On a fresh Debian machine it first installs what the build needs
# (GoogleTest, zlib; Infernal, whose cmbuild a test runs on the Stockholm
# output; clang and its libFuzzer runtime; Chromium for the page test), with
# apt-get when run as root or through sudo.
set -eu
cd "$(dirname "$0")/.."

# The first clang++ that links a libFuzzer program with both sanitizers.
fuzz_compiler() {
  probe=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/probe.cpp"
  for compiler in clang++ clang++-14; do
    if command -v "$compiler" >/dev/null 2>&1 &&
      "$compiler" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
        >/dev/null 2>&1; then
      rm -rf "$probe"
      echo "$compiler"
      return 0
    fi
  done
  rm -rf "$probe"
  return 1
}

. tools/packages.sh

set --
[ -f /usr/include/gtest/gtest.h ] || set -- "$@" libgtest-dev
[ -f /usr/include/zlib.h ] || set -- "$@" zlib1g-dev
command -v cmake >/dev/null 2>&1 || set -- "$@" cmake
command -v c++ >/dev/null 2>&1 || set -- "$@" g++
if can_install_packages; then
  # Optional: Infernal (the cmbuild test reports itself skipped without it).
  command -v cmbuild >/dev/null 2>&1 || set -- "$@" infernal
  # Optional: clang for the fuzz targets (Debian bookworm: clang 14, whose
  # libFuzzer and sanitizer runtimes come in a package of their own).
  fuzz_compiler >/dev/null || set -- "$@" clang-14 libclang-rt-14-dev
fi
install_packages "$@"

# Optional: headless Chromium (Debian's chromium) for the page test, which
# reports itself skipped without it. Installed on its own: a failed install
# leaves that one test skipped, not the run.
if ! command -v chromium >/dev/null 2>&1 && [ -z "${HELIXSIEVE_CHROMIUM:-}" ] &&
  can_install_packages; then
  install_packages chromium ||
    echo "chromium could not be installed: the page test will report itself skipped"
fi

jobs=$(nproc 2>/dev/null || echo 2)

# Fuzzing first, so that the test runner's summary closes the output; a
# finding fails the run after the tests.
fuzz_status=0
if compiler=$(fuzz_compiler); then
  c_compiler=$(echo "$compiler" | sed 's/clang++/clang/')
  CC=$c_compiler CXX=$compiler FUZZ_JOBS=$jobs tools/fuzz.sh 60 || fuzz_status=$?
else
  echo "fuzz targets not run: no clang with libFuzzer (install clang-14 and libclang-rt-14-dev)"
fi

for variant in release asan; do
  dir=build-test-$variant
  flags="-DCMAKE_BUILD_TYPE=Release"
  [ "$variant" = asan ] && flags="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHELIXSIEVE_SANITIZE=ON"
  cmake -S . -B "$dir" $flags
  cmake --build "$dir" -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done

# ThreadSanitizer build of what runs in several threads: the searches and
# candidate production through the program (at every --cpu count), the
# worker pool, the batch scoring and the stretched window fold. A report
# fails the run (the search tests also require an empty error stream).
tsan_dir=build-test-tsan
cmake -S . -B "$tsan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHELIXSIEVE_THREAD_SANITIZE=ON -DHELIXSIEVE_BENCH=OFF
cmake --build "$tsan_dir" -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --test-dir "$tsan_dir" --output-on-failure \
  -j "$jobs" -R '^(Search|Threads|WorkerPool|ExtensionScores|FoldWindowStretch|LonelyPairs/StretchTest|ResultsReport|ElementRefinerThreads)'

if [ "$fuzz_status" -ne 0 ]; then
  echo "fuzzing reported a finding (see the fuzz summary above)" >&2
  exit 1
fi
