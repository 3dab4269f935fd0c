#!/usr/bin/env bash
# Runs the performance benchmarks of a build folder (default: build) one after the other and
# prints one table of their ratios: what, reference, ratio (a median), its spread (lowest and
# highest of the repetitions), goal, met or not. A row without a goal ("-") is there for what it
# shows. Each program's own output is kept in BUILD/bench-logs/. Fails when a benchmark fails or
# gives no ratio.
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
  $1 == "@ratio" { rows[++n] = $0 }
  END {
    printf "%-88s %-30s %7s %-12s %7s  %s\n", "what", "reference", "ratio", "spread", "goal", "met"
    for (i = 1; i <= n; ++i) {
      split(rows[i], f, "\t")
      spread = f[6] == "" ? "-" : f[6]
      met = f[4] == "ERROR" ? "ERROR" : (f[5] == "-" ? "-" : (f[4] + 0 <= f[5] + 0 ? "yes" : "no"))
      printf "%-88s %-30s %7s %-12s %7s  %s\n", f[2], f[3], f[4], spread, f[5], met
    }
  }'
exit $status
