#!/usr/bin/env bash
# The suite's benchmark: every heuristic program and count_range on blob,
# tree, repeats and far instances of 10^5, 10^6 and 10^7 cells, against a
# read-only pass over the same input with the same reader.
#
#   bench/run.sh            full run (median of 3; instances cached)
#   bench/run.sh --quick    10^5 cells, one run each: a smoke test
#   bench/run.sh --sizes "1000000" --runs 5 --families "blob"
#
# Instances are generated once with make_instance and kept in
# ${TRI_BENCH_CACHE:-$HOME/.cache/trilattice-bench}, outside the source tree.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sizes="100000 1000000 10000000"
families="blob tree repeats far"
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) sizes="100000"; runs=1 ;;
    --sizes) sizes="$2"; shift ;;
    --runs) runs="$2"; shift ;;
    --families) families="$2"; shift ;;
    *) echo "usage: bench/run.sh [--quick] [--sizes LIST] [--runs N] [--families LIST]" >&2; exit 2 ;;
  esac
  shift
done
command -v /usr/bin/time >/dev/null || { echo "bench: needs /usr/bin/time (Debian package time)" >&2; exit 1; }

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
bin="$root/build/release/bin"
cache="${TRI_BENCH_CACHE:-$HOME/.cache/trilattice-bench}"
mkdir -p "$cache"

# Every lattice program the build lists, after the read-only baseline.
programs="read_only $(awk '$2 == "lattice" { print $1 }' "$root/build/release/programs.txt" | tr '\n' ' ')"
# One timed run: prints "seconds peak_kb".
measure() {
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -o "$cache/.time" -f "%M" "$1" < "$2" > /dev/null 2> /dev/null || true
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000 ))e-6 $(tail -n 1 "$cache/.time")"
}
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

printf "machine: %s, %s cores; %s\n" "$(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -n 1)" "$(nproc)" "$(date -u +%Y-%m-%d)"
printf "%-12s %-8s %9s %9s %9s %10s %8s\n" program family cells seconds "peak MB" bytes/cell "x read"
for family in $families; do
  for n in $sizes; do
    inst="$cache/$family-$n.txt"
    [ -s "$inst" ] || "$bin/make_instance" "$family" --cells "$n" --seed 1 > "$inst"
    base=""
    for p in $programs; do
      times=""; peak=0
      for _ in $(seq "$runs"); do
        read -r s kb <<< "$(measure "$bin/$p" "$inst")"
        times="$times $s"
        [ "$kb" -gt "$peak" ] && peak=$kb
      done
      t=$(echo $times | tr ' ' '\n' | median)
      [ "$p" = read_only ] && base=$t
      awk -v p="$p" -v f="$family" -v n="$n" -v t="$t" -v kb="$peak" -v b="$base" 'BEGIN {
        printf "%-12s %-8s %9d %9.3f %9.1f %10.1f %8.2f\n", p, f, n, t, kb / 1024, kb * 1024 / n, (b > 0 ? t / b : 0) }'
    done
  done
done
# count_range on as many values.
for n in $sizes; do
  vals="$cache/values-$n.txt"
  [ -s "$vals" ] || "$bin/make_instance" values --cells "$n" --seed 1 > "$vals"
  times=""; peak=0
  for _ in $(seq "$runs"); do
    read -r s kb <<< "$(measure "$bin/count_range" "$vals")"
    times="$times $s"
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  t=$(echo $times | tr ' ' '\n' | median)
  awk -v n="$n" -v t="$t" -v kb="$peak" 'BEGIN {
    printf "%-12s %-8s %9d %9.3f %9.1f %10.1f %8s\n", "count_range", "values", n, t, kb / 1024, kb * 1024 / n, "-" }'
done
