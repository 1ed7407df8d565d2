#!/bin/sh
# Runs every fuzz target for about a minute (tools/fuzz.sh) when clang with
# libFuzzer is at hand, then builds helixsieve twice (optimised, and with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test in
# both builds, then the threaded tests in a ThreadSanitizer build; a fuzz
# finding fails the run.
# On a fresh Debian machine it first installs what the build needs
# (GoogleTest, zlib; pybind11, the Python headers, pytest, setuptools, pip
# and venv for the Python module, built for Debian's /usr/bin/python3 and
# installed once with pip from the source tree; Infernal, whose cmbuild a
# test runs on the Stockholm output; clang and its libFuzzer runtime;
# Chromium for the page test), with apt-get when run as root or through
# sudo. The conda recipe is built where conda-build is installed.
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
# The Python module and its tests, for Debian's interpreter (whose headers,
# pytest and setuptools these packages are), not one on PATH before it.
python=/usr/bin/python3
[ -x "$python" ] || set -- "$@" python3
[ -f /usr/include/pybind11/pybind11.h ] || set -- "$@" pybind11-dev
python_has() { [ -x "$python" ] && "$python" -c "$1" >/dev/null 2>&1; }
python_has "import sysconfig, os, sys; sys.exit(not os.path.exists(os.path.join(sysconfig.get_paths()['include'], 'Python.h')))" ||
  set -- "$@" python3-dev
python_has "import pytest" || set -- "$@" python3-pytest
python_has "import setuptools" || set -- "$@" python3-setuptools
python_has "import pip" || set -- "$@" python3-pip
# Debian's venv needs its own package for the wheels a new environment gets.
if command -v dpkg-query >/dev/null 2>&1; then
  dpkg-query -W -f='${Status}' python3-venv 2>/dev/null | grep -q "ok installed" ||
    set -- "$@" python3-venv
fi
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

# The Python module as users install it from the source tree: pip with
# Debian's setuptools driving CMake, into a fresh virtual environment that
# sees Debian's packages, with no package index.
venv=$(mktemp -d)
"$python" -m venv --system-site-packages "$venv/env"
"$venv/env/bin/pip" install --quiet --no-build-isolation --no-index .
(cd "$venv" && "$venv/env/bin/python" -c '
import helixsieve
motifs = helixsieve.find_motifs({"a": "GGGGAAAACCCCAGGGAUAAAUCCCUAAA",
                                 "b": "GGCGAAAGCCAGGGAUAAAUCCCUAAAGGG"},
                                min_length=10, max_length=20, cpu=2)
assert motifs and motifs[0].rows[0].start >= 1, motifs
print("pip-installed module:", helixsieve.__version__, len(motifs), "motifs")
')
rm -rf "$venv"

# ThreadSanitizer build of what runs in several threads: the searches and
# candidate production through the program (at every --cpu count), the
# worker pool, the batch scoring, the stretched window fold, runs searching
# at once in one process and the control searches of --auto. A report
# fails the run (the search tests also require an empty error stream).
tsan_dir=build-test-tsan
cmake -S . -B "$tsan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHELIXSIEVE_THREAD_SANITIZE=ON -DHELIXSIEVE_BENCH=OFF
cmake --build "$tsan_dir" -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --test-dir "$tsan_dir" --output-on-failure \
  -j "$jobs" -R '^(Search|Threads|WorkerPool|ExtensionScores|FoldWindowStretch|LonelyPairs/StretchTest|ResultsReport|Members\.SameOutputsForOneAndFourThreads|Members\.ElementsAreMaskedWhole|Members\.PageShowsCarriersAndGreysTheOthers|ReentrantSearch|FoldContext|AutoSearchTest|AutoFrontTest|LibraryThreads|SideBySide|ElementRefinerThreads|ProfileRows)'

# The conda recipe (packaging/conda) built and tested by conda-build from
# this tree, where conda-build is installed; reported skipped elsewhere.
if command -v conda-build >/dev/null 2>&1; then
  conda_out=$(mktemp -d)
  conda-build --output-folder "$conda_out" packaging/conda
  rm -rf "$conda_out"
else
  echo "conda recipe not built: conda-build is not installed (skipped)"
fi

if [ "$fuzz_status" -ne 0 ]; then
  echo "fuzzing reported a finding (see the fuzz summary above)" >&2
  exit 1
fi
