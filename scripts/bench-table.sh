#!/usr/bin/env bash
# Runs the performance benchmarks of a build folder (default: build) one after the other and
# prints one table of their ratios: what, reference, ratio (a median), its spread (lowest and
# highest of the repetitions), goal, met or not. A row without a goal ("-") is there for what it
# shows; the last line counts the goals met. Each program's own output is kept in BUILD/bench-logs/.
# Fails when a benchmark fails or gives no ratio.
set -u
build=${1:-build}
logs="$build/bench-logs"
mkdir -p "$logs"
status=0
for name in bench_storage_ini bench_storage_real bench_storage_memory bench_setupinidata bench_driver_store \
  bench_storage_store; do
  exe="$build/bench/$name"
  if [[ ! -x $exe ]]; then
    echo "$name: not built (see the configure output), skipped" >&2
    continue
  fi
  echo "running $name (output in $logs/$name.log) ..." >&2
  "$exe" >"$logs/$name.log" 2>&1 || { echo "$name failed: see $logs/$name.log" >&2; status=1; }
done
cat "$logs"/*.log 2>/dev/null | awk -F'\t' '
  $1 == "@ratio" {
    ++n
    what[n] = $2; reference[n] = $3; ratio[n] = $4; goal[n] = $5; spread[n] = $6 == "" ? "-" : $6
    met[n] = ratio[n] == "ERROR" ? "ERROR" : (goal[n] == "-" ? "-" : (ratio[n] + 0 <= goal[n] + 0 ? "yes" : "no"))
    if (goal[n] != "-") { ++goals; if (met[n] == "yes") ++reached }
  }
  # Each column as wide as its longest text, so that long rows keep the others in line.
  function widen(column, text) { if (length(text) > width[column]) width[column] = length(text) }
  function row(a, b, c, d, e, f) {
    printf "%-*s  %-*s  %*s  %-*s  %*s  %s\n", width[1], a, width[2], b, width[3], c, width[4], d, width[5], e, f
  }
  END {
    widen(1, "what"); widen(2, "reference"); widen(3, "ratio"); widen(4, "spread"); widen(5, "goal")
    for (i = 1; i <= n; ++i) {
      widen(1, what[i]); widen(2, reference[i]); widen(3, ratio[i]); widen(4, spread[i]); widen(5, goal[i])
    }
    row("what", "reference", "ratio", "spread", "goal", "met")
    for (i = 1; i <= n; ++i) row(what[i], reference[i], ratio[i], spread[i], goal[i], met[i])
    printf "goals met: %d of %d\n", reached, goals
  }'
exit $status
