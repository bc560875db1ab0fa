#!/usr/bin/env bash
# How many cells the exact search solves within ten seconds, per family:
# sizes grow by half until some seed (1 to 3) is not answered in time.
#   bench/exact.sh [FAMILIES]      default: blob tree sparse
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
bin="$root/build/release/bin"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf "%-8s %10s %10s\n" family "solved n" "slowest s"
for family in ${1:-blob tree sparse}; do
  n=20; best=0; best_t=0
  while [ "$n" -le 2000000 ]; do
    ok=1; slowest=0
    for seed in 1 2 3; do
      "$bin/make_instance" "$family" --cells "$n" --seed "$seed" > "$tmp/i.txt"
      t0=$(date +%s%N)
      if ! timeout 10 "$bin/solve_subsets" < "$tmp/i.txt" > /dev/null 2>&1; then ok=0; break; fi
      t=$(( ($(date +%s%N) - t0) / 1000000 ))
      [ "$t" -gt "$slowest" ] && slowest=$t
    done
    [ "$ok" = 1 ] || break
    best=$n; best_t=$slowest
    n=$(( n * 3 / 2 ))
  done
  awk -v f="$family" -v n="$best" -v t="$best_t" 'BEGIN { printf "%-8s %10d %10.2f\n", f, n, t / 1000 }'
done
