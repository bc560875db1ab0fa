#!/usr/bin/env bash
# Whether two builds of the exact programs give the same bytes: runs
# solve_subsets and solve_subsets_v2 with --stats on instances of every
# family (sizes up to 10^5, a few seeds, one run small enough a budget to
# give up) with 1 and 8 threads, and check_answer's lower bound on a few,
# and compares standard output, standard error (less the seconds and the
# peak memory of --stats) and the exit status. Prints each difference and
# a last line with the count of runs and of differences; exit status 1 on
# a difference. A minute or two on a 10^5 instance each.
#   bench/exact_cmp.sh BASE_BIN NEW_BIN
# Instances are made by BASE_BIN/make_instance in a temporary folder.
set -euo pipefail
base=${1:?usage: exact_cmp.sh BASE_BIN NEW_BIN}
new=${2:?usage: exact_cmp.sh BASE_BIN NEW_BIN}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cases=(
  "blob 10000 1" "blob 100000 1" "blob 100000 2" "blob 30000 3"
  "sparse 10000 1" "sparse 100000 2"
  "rows 2000 1" "rows 10000 1" "rows 100000 2"
  "tree 5000 1" "tree 5000 2" "tree 10000 1" "tree 10000 3"
  "ring 2000 1" "ring 10000 2" "ring 100000 1"
  "repeats 10000 1" "repeats 100000 2"
  "far 10000 1" "far 100000 2"
)
# Runs one program of one build; the figures that differ run to run go.
run() {  # bin program file out args...
  local bin=$1 prog=$2 file=$3 out=$4
  shift 4
  local status=0
  "$bin/$prog" "$@" "$file" > "$out.out" 2> "$out.err" || status=$?
  echo "$status" > "$out.rc"
  sed -i -E 's/, [0-9.]+ s, peak [0-9.]+ [kMG]?B$//' "$out.err"
}
runs=0
diffs=0
compare() {  # name file args...
  local name=$1 file=$2
  shift 2
  for prog_args in "solve_subsets $*" "solve_subsets_v2 $*"; do
    read -r prog args <<< "$prog_args"
    # shellcheck disable=SC2086
    run "$base" "$prog" "$file" "$tmp/a" $args
    # shellcheck disable=SC2086
    run "$new" "$prog" "$file" "$tmp/b" $args
    runs=$((runs + 1))
    for part in out err rc; do
      if ! cmp -s "$tmp/a.$part" "$tmp/b.$part"; then
        echo "differs: $prog $args on $name ($part)"
        diffs=$((diffs + 1))
      fi
    done
    [ "$prog" = solve_subsets ] || continue
    # The lower bound check_answer states for the answer.
    if [ "$(cat "$tmp/a.rc")" = 0 ]; then
      local status=0
      "$base/check_answer" "$file" "$tmp/a.out" > "$tmp/ca" 2>&1 || status=$?
      echo "$status" >> "$tmp/ca"
      status=0
      "$new/check_answer" "$file" "$tmp/a.out" > "$tmp/cb" 2>&1 || status=$?
      echo "$status" >> "$tmp/cb"
      runs=$((runs + 1))
      cmp -s "$tmp/ca" "$tmp/cb" || { echo "differs: check_answer on $name"; diffs=$((diffs + 1)); }
    fi
  done
}

for c in "${cases[@]}"; do
  read -r family n seed <<< "$c"
  file="$tmp/$family-$n-$seed.txt"
  "$base/make_instance" "$family" --cells "$n" --seed "$seed" > "$file"
  for threads in 1 8; do
    compare "$family $n seed $seed" "$file" --stats --threads "$threads"
  done
done
# Budgets small enough to give up, in the first and in the second phase.
"$base/make_instance" blob --cells 100000 --seed 1 > "$tmp/giveup.txt"
for steps in 10 5000 200000; do
  for threads in 1 8; do
    compare "blob 100000 seed 1" "$tmp/giveup.txt" --stats --threads "$threads" --max-steps "$steps"
  done
done
"$base/make_instance" tree --cells 10000 --seed 1 > "$tmp/giveup.txt"
for threads in 1 8; do
  compare "tree 10000 seed 1" "$tmp/giveup.txt" --stats --threads "$threads" --max-steps 100000
done
echo "exact_cmp: $runs runs, $diffs differences"
[ "$diffs" = 0 ]
