#!/usr/bin/env bash
# The suite's benchmark: every lattice program and count_range on blob,
# tree, repeats and far instances of 10^5, 10^6 and 10^7 cells, each in
# raster order, sorted by x then y (xmajor) and in random order. Each time is given against two baselines run
# on the same input: the fixed yardstick (a byte loop that parses every
# integer and stores nothing, built here from its one source file), run
# just before each run of the program and quoted as the median of the
# pairs' ratios, and the project's own read_only, which reads the instance
# with the programs' reader and does nothing else.
#
#   bench/run.sh            full run (median of 3; instances cached)
#   bench/run.sh --quick    10^5 cells, one run each: a smoke test
#   bench/run.sh --sizes "1000000" --runs 5 --families "blob" --orders "random"
#   bench/run.sh --sizes "100000000" --runs 1 --families "blob far"
#   bench/run.sh --sizes 1000000000 --runs 1 --families blob --orders random \
#       --programs "solve_class solve_sweep"     (read_only always runs first)
#   bench/run.sh --sizes 10000000 --families blob --orders raster \
#       --programs solve_best --threads 2        (--threads N for every program)
#
# Larger sizes only on request: an instance of 10^8 cells is about 1 GB of
# text in the cache (10^9 about 11.9 GB), and a run needs about 8.4 bytes of
# memory a cell for solve_class and solve_sweep, several times that for the
# others.
#
# Instances are generated once with make_instance and kept in
# ${TRI_BENCH_CACHE:-$HOME/.cache/trilattice-bench}, outside the source tree.
# The yardstick's source is ${TRI_YARDSTICK:-../shared/bench/parse_floor.cpp
# beside the checkout}; without it the column shows "-".
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sizes="100000 1000000 10000000"
families="blob tree repeats far"
orders="raster xmajor random"
runs=3
only=""
targs=()  # given to every program, not to the yardstick
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) sizes="100000"; runs=1 ;;
    --sizes) sizes="$2"; shift ;;
    --runs) runs="$2"; shift ;;
    --families) families="$2"; shift ;;
    --orders) orders="$2"; shift ;;
    --programs) only="$2"; shift ;;
    --threads) targs=(--threads "$2"); shift ;;
    *) echo "usage: bench/run.sh [--quick] [--sizes LIST] [--runs N] [--families LIST] [--orders LIST] [--programs LIST] [--threads N]" >&2; exit 2 ;;
  esac
  shift
done
command -v /usr/bin/time >/dev/null || { echo "bench: needs /usr/bin/time (Debian package time)" >&2; exit 1; }

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
bin="$root/build/release/bin"
cache="${TRI_BENCH_CACHE:-$HOME/.cache/trilattice-bench}"
mkdir -p "$cache"
yard_src="${TRI_YARDSTICK:-$root/../shared/bench/parse_floor.cpp}"
yard=""
if [ -s "$yard_src" ]; then
  yard="$cache/parse_floor"
  [ "$yard" -nt "$yard_src" ] || g++ -O2 -o "$yard" "$yard_src"
fi

# Every lattice program the build lists, after the read-only baseline.
programs="read_only ${only:-$(awk '$2 == "lattice" { print $1 }' "$root/build/release/programs.txt" | tr '\n' ' ')}"
programs="${programs/ count_range/}"
# One timed run: prints "seconds peak_kb".
measure() {
  local t0 t1
  t0=$(date +%s%N)
  local args=("${targs[@]}")
  [ "$1" = "$yard" ] && args=()
  /usr/bin/time -o "$cache/.time" -f "%M" "$1" "${args[@]}" < "$2" > /dev/null 2> /dev/null || true
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000 ))e-6 $(tail -n 1 "$cache/.time")"
}
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# $runs runs of a program, each right after a run of the yardstick on the
# same input, so that a drift in the machine's speed moves both: prints
# "seconds peak_kb ratio", the median time, the peak and the median of the
# pairs' ratios (0 without the yardstick).
paired() {
  local times="" ratios="" peak=0 s kb y
  for _ in $(seq "$runs"); do
    y=0
    [ -n "$yard" ] && read -r y _ <<< "$(measure "$yard" "$2")"
    read -r s kb <<< "$(measure "$1" "$2")"
    times="$times $s"
    ratios="$ratios $(awk -v s="$s" -v y="$y" 'BEGIN { print (y > 0 ? s / y : 0) }')"
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  echo "$(echo $times | tr ' ' '\n' | median) $peak $(echo $ratios | tr ' ' '\n' | median)"
}
# One row: program family order cells seconds peak_kb ratio-to-yardstick read_only.
row() {
  awk -v p="$1" -v f="$2" -v o="$3" -v n="$4" -v t="$5" -v kb="$6" -v y="$7" -v b="$8" 'BEGIN {
    printf "%-12s %-8s %-6s %9d %9.3f %9.1f %10.1f %8s %8s\n", p, f, o, n, t, kb / 1024, kb * 1024 / n,
      (y > 0 ? sprintf("%.2f", y) : "-"), (b > 0 ? sprintf("%.2f", t / b) : "-") }'
}

printf "machine: %s, %s cores; %s\n" "$(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -n 1)" "$(nproc)" "$(date -u +%Y-%m-%d)"
printf "%-12s %-8s %-6s %9s %9s %9s %10s %8s %8s\n" program family order cells seconds "peak MB" bytes/cell "x yard" "x read"
for family in $families; do
  for n in $sizes; do
    for order in $orders; do
      inst="$cache/$family-$n-$order.txt"
      if [ ! -s "$inst" ]; then
        if [ "$order" = xmajor ]; then  # the raster instance, its cells sorted by x, then y
          raster="$cache/$family-$n-raster.txt"
          [ -s "$raster" ] || "$bin/make_instance" "$family" --cells "$n" --seed 1 --order raster > "$raster"
          { head -n 1 "$raster"; tail -n +2 "$raster" | LC_ALL=C sort -n -k1,1 -k2,2 -S 25% -T "$cache"; } > "$inst.part"
          mv "$inst.part" "$inst"
        else
          "$bin/make_instance" "$family" --cells "$n" --seed 1 --order "$order" > "$inst"
        fi
      fi
      base=0
      for p in $programs; do
        read -r t kb ratio <<< "$(paired "$bin/$p" "$inst")"
        [ "$p" = read_only ] && base=$t
        row "$p" "$family" "$order" "$n" "$t" "$kb" "$ratio" "$base"
      done
    done
  done
done
# count_range on as many values, unless other programs were asked for.
[ -z "$only" ] || [[ " $only " == *" count_range "* ]] || exit 0
for n in $sizes; do
  vals="$cache/values-$n.txt"
  [ -s "$vals" ] || "$bin/make_instance" values --cells "$n" --seed 1 > "$vals"
  read -r t kb ratio <<< "$(paired "$bin/count_range" "$vals")"
  row count_range values - "$n" "$t" "$kb" "$ratio" 0
done
