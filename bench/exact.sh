#!/usr/bin/env bash
# The exact search at its frontier: solve_subsets on seeds 1 to 3 of each
# row below (a make_instance command line and a time target), each answer
# checked by check_answer, each run stopped by `timeout` at the row's limit
# (the target times --factor). A row stops at its first timeout, so a
# hopeless row costs about its limit. Prints one line per row: the cells of
# seed 1, the target, how many seeds were answered and checked, the answer
# length and lower bound of seed 1 (where the search gives up, the shortest
# list found and the bound its message names), the slowest seed's seconds,
# steps, groups and largest group (cells), and what became of the seeds
# that were not answered: "gives-up F/L" (found, lower bound), "timeout",
# "invalid" (check_answer refused the answer), "skipped" (after a timeout).
#   bench/exact.sh [--rows NAMES] [--quick] [--bin DIR] [--threads N] [--factor F]
#     --rows NAMES  comma-separated row names (the first column below), e.g.
#                   tree,hexagon; default every row
#     --quick       only the rows marked q (seconds in all)
#     --bin DIR     the programs of another build (say build/nolp/bin);
#                   default: build the release preset and use its programs
#     --threads N   passed to solve_subsets (default: the program's own)
#     --factor F    each run's limit is F times the row's target (default 1)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
names="" quick=0 bin="" threads=() factor=1
while [ $# -gt 0 ]; do
  case "$1" in
    --rows) names=",$2,"; shift 2 ;;
    --quick) quick=1; shift ;;
    --bin) bin="$(cd "$2" && pwd)"; shift 2 ;;
    --threads) threads=(--threads "$2"); shift 2 ;;
    --factor) factor="$2"; shift 2 ;;
    *) echo "exact.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
if [ -z "$bin" ]; then
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)
  bin="$root/build/release/bin"
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# name, q for --quick, target seconds, make_instance arguments (the seed is
# added). Targets: 10 s (60 s for the largest sizes) for the first table's
# families, the frontier's own limits for the rest.
table() {
  cat <<'EOF'
ring     q 10  ring --cells 2000
ring     - 10  ring --cells 10000
ring     - 10  ring --cells 100000
rows     q 10  rows --cells 2000
rows     - 2   rows --cells 10000
rows     - 10  rows --cells 34166
rows     - 10  rows --cells 100000
rows     - 60  rows --cells 1000000
blob     q 10  blob --cells 10000
blob     - 10  blob --cells 100000
blob     - 60  blob --cells 1000000
blob     - 10  blob --cells 10000000
far      q 10  far --cells 10000
far      - 10  far --cells 100000
repeats  q 10  repeats --cells 10000
repeats  - 10  repeats --cells 100000
sparse   q 10  sparse --cells 10000
sparse   - 10  sparse --cells 100000
tree     q 10  tree --cells 5000
tree     - 2   tree --cells 10000
tree     - 15  tree --cells 30000
tree     - 60  tree --cells 50000
tree     - 120 tree --cells 100000
tree     - 600 tree --cells 300000
rhombus  q 5   rhombus --radius 100
hexagon  - 5   hexagon --radius 60
rhombus  - 5   rhombus --radius 102 --density 0.97
hexagon  - 60  hexagon --radius 120
rhombus  - 60  rhombus --radius 300
rhombus  - 60  rhombus --radius 227 --density 0.97
dense    q 10  blob --cells 5000 --density 0.8
dense    - 10  blob --cells 5000 --density 0.95
dense    - 30  blob --cells 20000 --density 0.9
dense    - 30  blob --cells 30000 --density 0.85
dense    - 60  blob --cells 100000 --density 0.9
snake    - 30  snake --cells 20000
snake    - 30  snake --cells 20000 --radius 4
bands    - 30  bands --cells 20000
bands    - 30  bands --cells 30000
unions   - 30  unions --cells 20000
unions   - 30  unions --cells 30000
EOF
}

printf "%-48s %8s %6s %8s %8s %8s %8s %12s %7s %8s  %s\n" instance cells target answered length lower seconds steps \
  groups largest "not answered"
while read -r name mark target args <&3; do
  [ -n "$names" ] && [[ "$names" != *",$name,"* ]] && continue
  [ "$quick" = 1 ] && [ "$mark" != q ] && continue
  limit=$(awk -v t="$target" -v f="$factor" 'BEGIN { print t * f }')
  ok=0 slow=-1 steps=- groups=- largest=- length=- lower=- cells=- missed="" stop=0
  for seed in 1 2 3; do
    if [ "$stop" = 1 ]; then missed="$missed $seed:skipped"; continue; fi
    # shellcheck disable=SC2086
    "$bin/make_instance" $args --seed "$seed" > "$tmp/i.txt"
    [ "$seed" = 1 ] && cells=$(head -c 40 "$tmp/i.txt" | awk 'NR == 1 { print $1 }')
    t0=$(date +%s%N)
    status=0
    timeout -k 5 "$limit" "$bin/solve_subsets" "${threads[@]}" --stats < "$tmp/i.txt" > "$tmp/a.txt" 2> "$tmp/e.txt" ||
      status=$?
    ms=$(( ($(date +%s%N) - t0) / 1000000 ))
    found=- bound=- outcome=ok
    if [ "$status" = 0 ]; then
      if "$bin/check_answer" "$tmp/i.txt" "$tmp/a.txt" > "$tmp/c.txt"; then
        ok=$((ok + 1))
        found=$(head -n 1 "$tmp/a.txt")
        bound=$(sed -n 's/.*lower bound \([0-9]*\).*/\1/p' "$tmp/c.txt")
      else
        outcome=invalid
      fi
    elif [ "$status" = 124 ] || [ "$status" = 137 ]; then
      outcome=timeout stop=1
    elif grep -q "too hard for an exact search" "$tmp/e.txt"; then
      # "... the shortest list found has F cells, and no list has fewer than L)"
      found=$(sed -n 's/.*list found has \([0-9]*\).*/\1/p' "$tmp/e.txt")
      bound=$(sed -n 's/.*fewer than \([0-9]*\).*/\1/p' "$tmp/e.txt")
      outcome="gives-up $found/$bound"
    else
      outcome="status-$status"
    fi
    [ "$outcome" = ok ] || missed="$missed $seed:$outcome"
    [ "$seed" = 1 ] && length=$found lower=$bound
    if [ "$ms" -ge "$slow" ]; then
      slow=$ms steps=- groups=- largest=-
      # The --stats line: "..., groups G, largest group C cells, steps S, ...".
      g=$(sed -n 's/.*, groups \([0-9]*\), largest group \([0-9]*\) cells, steps \([0-9]*\).*/\1 \2 \3/p' "$tmp/e.txt")
      [ -n "$g" ] && read -r groups largest steps <<< "$g"
    fi
  done
  awk -v i="$args" -v n="$cells" -v tg="$target" -v ok="$ok" -v len="$length" -v lo="$lower" -v t="$slow" \
      -v s="$steps" -v g="$groups" -v l="$largest" -v m="${missed# }" \
      'BEGIN { printf "%-48s %8s %6s %6d/3 %8s %8s %8.2f %12s %7s %8s  %s\n", i, n, tg, ok, len, lo, t / 1000, s, g, l, m }'
done 3< <(table)
