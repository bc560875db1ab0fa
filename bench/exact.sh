#!/usr/bin/env bash
# The exact search at its frontier: solve_subsets with the default budget on
# seeds 1 to 3 of each family and size, each answer checked by check_answer.
# Prints one row per family and size: how many seeds were answered within
# the size's time target (10 s, or 60 s for the largest sizes), the answer
# length and the lower bound of seed 1, and the slowest seed's seconds,
# steps, groups and largest group (cells).
#   bench/exact.sh [FAMILIES]      default: ring rows blob far repeats sparse tree
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
bin="$root/build/release/bin"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

sizes() {
  case "$1" in
    ring | rows) echo "2000 10000 100000" ;;
    blob) echo "10000 100000 1000000" ;;
    far | repeats | sparse) echo "10000 100000" ;;
    tree) echo "5000 10000 30000 100000" ;;
  esac
}
target() {  # seconds allowed
  case "$1 $2" in
    "blob 1000000" | "tree 30000" | "tree 100000") echo 60 ;;
    *) echo 10 ;;
  esac
}

printf "%-8s %8s %7s %8s %8s %8s %12s %7s %8s\n" family cells answered length "lower" seconds steps groups largest
for family in ${1:-ring rows blob far repeats sparse tree}; do
  for n in $(sizes "$family"); do
    limit=$(target "$family" "$n")
    ok=0; slow=0; slow_steps=0; groups=0; largest=0; length=-; lower=-
    for seed in 1 2 3; do
      "$bin/make_instance" "$family" --cells "$n" --seed "$seed" > "$tmp/i.txt"
      t0=$(date +%s%N)
      status=0
      timeout "$limit" "$bin/solve_subsets" --stats < "$tmp/i.txt" > "$tmp/a.txt" 2> "$tmp/e.txt" || status=$?
      ms=$(( ($(date +%s%N) - t0) / 1000000 ))
      # The --stats line: "..., groups G, largest group C cells, steps S, ...".
      g=$(sed -n 's/.*, groups \([0-9]*\), largest group \([0-9]*\) cells, steps \([0-9]*\).*/\1 \2 \3/p' "$tmp/e.txt")
      if [ "$ms" -ge "$slow" ]; then
        slow=$ms
        if [ -n "$g" ]; then read -r groups largest slow_steps <<< "$g"; else groups=0; largest=0; slow_steps=$([ "$status" = 124 ] && echo timeout || echo gave-up); fi
      fi
      if [ "$status" = 0 ] && "$bin/check_answer" "$tmp/i.txt" "$tmp/a.txt" > "$tmp/c.txt"; then
        ok=$((ok + 1))
        if [ "$seed" = 1 ]; then
          length=$(head -n 1 "$tmp/a.txt")
          lower=$(sed -n 's/.*lower bound \([0-9]*\).*/\1/p' "$tmp/c.txt")
        fi
      elif [ "$seed" = 1 ]; then
        # Given up: the error names the shortest list found and the bound.
        length=$(sed -n 's/.*list found has \([0-9]*\).*/\1/p' "$tmp/e.txt")
        lower=$(sed -n 's/.*fewer than \([0-9]*\).*/\1/p' "$tmp/e.txt")
        length=${length:--}; lower=${lower:--}
      fi
    done
    awk -v f="$family" -v n="$n" -v ok="$ok" -v len="$length" -v lo="$lower" -v t="$slow" -v s="$slow_steps" \
        -v g="$groups" -v l="$largest" \
        'BEGIN { printf "%-8s %8d %5d/3 %8s %8s %8.2f %12s %7d %8d\n", f, n, ok, len, lo, t / 1000, s, g, l }'
  done
done
