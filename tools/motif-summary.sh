#!/bin/sh
# motif-summary.sh TABLE STOCKHOLM [TRUTH]: a few lines on the motif a run
# reports first (--tsv table and --stockholm file of a run with --members,
# as tools/run-example.sh makes them): how many sequences carry it, its
# p-value, its consensus structure (the refined form's where there is one)
# and one member's letters; with TRUTH (the bundled example's .truth.tsv)
# also the planted structure to compare.
set -eu
table=$1 stockholm=$2 truth=${3:-}

# The table's columns by name: the first line that is not a comment names
# them. The first data row is the first motif reported.
awk -F '\t' '
  /^#/ { if ($0 ~ /^# No significant motif/) none = 1; next }
  !named { for (i = 1; i <= NF; i++) col[$i] = i; named = 1; next }
  !first { first = 1; search = $col["search"]; motif = $col["motif"]
           lengths = ("range" in col) ? $col["range"] : ""
           p = ("fitted_p" in col) ? $col["fitted_p"] : ""
           if (p == "NA" && ("empirical_p" in col)) p = $col["empirical_p"]
           adjusted = ("adjusted_p" in col) ? $col["adjusted_p"] : "" }
  $col["search"] == search && $col["motif"] == motif {
    ++total; if ($col["member"] == "yes") ++members }
  END {
    if (!first) { print (none ? "No significant motif found." : "No motif found."); exit }
    line = "Found: a motif carried by " (members + 0) " of " total " sequences"
    if (lengths != "") line = line " (windows of " lengths " letters)"
    if (p != "") line = line ", p-value " p
    if (adjusted != "") line = line " (" adjusted " adjusted for the ranges searched)"
    print line "."
  }' "$table"

# The first alignment's consensus structure and first row, or those of its
# refined form, which follows it, where the file has one.
awk '
  /^# STOCKHOLM/ { if (++block > 2) exit }
  /^#=GF ID / { id[block] = $3 }
  /^#=GC SS_cons / { structure[block] = $3 }
  /^[^#\/]/ && NF == 2 && !(block in row) { row[block] = $1; letters[block] = $2 }
  END {
    b = (block > 1 && id[2] == id[1] "_refined") ? 2 : 1
    if (structure[b] != "")
      printf "  structure %s\n  e.g.      %s  %s\n", structure[b], letters[b], row[b]
  }' "$stockholm"

if [ -n "$truth" ]; then
  awk -F '\t' 'NR == 2 { printf "  planted   %s\n", $5 }' "$truth"
fi
