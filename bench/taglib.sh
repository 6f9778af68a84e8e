#!/bin/sh
# Tag library look-up on a generated library of 200,000 tags and 50,000
# templates: the program's look-up (TagIndex) and the former one
# (ReferenceTagIndex) in the same run, natively. Prints processor times and the
# goals: Load at most 3 x a bare read of both files (each timed on its own, and
# the two taking turns in one loop); Retrieval median at most 5 us for 15
# characters and 12 us for 40, with and without tags.
#   bench/taglib.sh [seconds per benchmark]     needs the native build
set -e
cd "$(dirname "$0")/.."
seconds=${1:-0.5}
out=build/native/bench/taglib_bench.txt
nice -n 10 build/native/bench/taglib_bench --benchmark_min_time="$seconds" >"$out" 2>/dev/null
awk '
  # Columns: name, real time, unit, processor time, unit, ...
  function us(value, unit) { return unit == "ms" ? value * 1000 : unit == "ns" ? value / 1000 : value }
  /^BM_/ { t[$1] = us($4, $5) }
  /^BM_LoadOverBareRead/ { for (f = 1; f <= NF; f++) if ($f ~ /^ratio=/) alternating = substr($f, 7) }
  END {
    bare = t["BM_BareRead"]
    printf "bare read of both files    %9.0f us\n", bare
    split("TagIndex ReferenceTagIndex", libs, " ")
    for (i = 1; i <= 2; i++) {
      lib = libs[i]
      load = t["BM_Load<taglib::" lib ">"]
      printf "%-18s Load     %9.0f us  = %5.1f x bare read%s\n", lib, load, load / bare, i == 1 ? "   (goal <= 3)" : ""
      if (i == 1)
        printf "%-18s Load, read and Load taking turns: %.2f x bare read   (goal <= 3)\n", lib, alternating
      for (c = 5; c <= 40; c += (c == 5 ? 10 : 25))
        for (tags = 1; tags >= 0; tags--) {
          name = "BM_Retrieval<taglib::" lib ">/chars:" c "/tags:" tags "/repeat:0/repeats:5_median"
          goal = c == 15 ? 5 : c == 40 ? 12 : 0
          printf "%-18s Retrieval %2d chars %s %7.2f us%s\n", lib, c, tags ? "with tags   " : "without tags", t[name],
                 (i == 1 && goal) ? sprintf("   (goal <= %d)", goal) : ""
        }
    }
  }' "$out"
