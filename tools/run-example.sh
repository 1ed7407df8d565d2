#!/bin/sh
# Builds helixsieve (without the tests) and runs on the bundled example
# (eight sequences with a planted IRE-like stem-loop) the one command that
# finds a motif without being told its size: --auto tries every window
# length range against shuffled controls, --members says which sequences
# carry the motif, --refine grows it to the whole element. On a fresh Debian
# machine it first installs what the build needs (a C++ compiler, CMake,
# zlib) with apt-get when run as root or through sudo. The outputs land in
# the working directory; the last lines say where and what was found.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/packages.sh"

set --
command -v c++ >/dev/null 2>&1 || set -- "$@" g++
command -v cmake >/dev/null 2>&1 || set -- "$@" cmake
[ -f /usr/include/zlib.h ] || set -- "$@" zlib1g-dev
install_packages "$@"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DHELIXSIEVE_TESTS=OFF \
  -DHELIXSIEVE_BENCH=OFF
cmake --build "$root/build" -j "$(nproc 2>/dev/null || echo 2)"

# The run's messages are shown as they come and kept for the summary (the
# results file's name holds the program's process id).
log=$(mktemp)
trap 'rm -f "$log" "$log.status"' EXIT
{
  status=0
  "$root/build/src/helixsieve" -f "$root/examples/planted-ire.fa" --auto --refine --members \
    --stockholm planted-ire.sto --tsv planted-ire.tsv --html planted-ire.html || status=$?
  echo "$status" >"$log.status"
} | tee "$log"
status=$(cat "$log.status")
[ "$status" -eq 0 ] || exit "$status"

results=$(sed -n "s/^Results have been saved to file '\(.*\)'\.\$/\1/p" "$log")
echo
echo "Outputs, in $(pwd):"
printf '  %-18s %s\n' planted-ire.html "the page: the motif's drawings, logo, members and map" \
  planted-ire.sto "Stockholm alignments, for Infernal's cmbuild" \
  planted-ire.tsv "table of every region, with members and p-values"
[ -z "$results" ] || printf '  %-18s %s\n' "$results" "the searches' full reports"
sh "$root/tools/motif-summary.sh" planted-ire.tsv planted-ire.sto \
  "$root/examples/planted-ire.truth.tsv"
