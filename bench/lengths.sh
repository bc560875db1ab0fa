#!/usr/bin/env bash
# How long each lattice program's list is, family by family: seed 1 of each
# family at a size where the exact search settles it in seconds, every
# program of the build's list run on it and every answer checked with
# check_answer. Writes a markdown table (the README's "Which program"
# table) to standard output: the optimum where solve_subsets proves it,
# otherwise check_answer's lower bound, and each program's length with its
# excess over that. Takes about half a minute.
#   bench/lengths.sh [FAMILY=CELLS ...]   default: the sizes below
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
build="$root/build/release"
bin="$build/bin"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cases="${*:-blob=100000 far=100000 repeats=100000 sparse=100000 tree=10000 rows=10000 ring=10000}"
# The lattice programs in the build's order, the exact ones last.
programs=$(awk '$2 == "lattice" { print $1 }' "$build/programs.txt"; awk '$2 == "exact" { print $1 }' "$build/programs.txt")

# The lower bound check_answer proves for a valid answer.
bound() { "$bin/check_answer" "$1" "$2" | sed -n 's/.*lower bound \([0-9]*\).*/\1/p'; }

header="| family | cells | optimum, or a lower bound |"
rule="|---|---|---|"
for p in $programs; do header+=" \`$p\` |"; rule+="---|"; done
echo "$header"
echo "$rule"
for c in $cases; do
  family=${c%%=*} n=${c#*=}
  "$bin/make_instance" "$family" --cells "$n" > "$tmp/i.txt"
  declare -A len=()
  best=""
  for p in $programs; do
    if "$bin/$p" "$tmp/i.txt" > "$tmp/$p.txt" 2> "$tmp/e.txt" && "$bin/check_answer" "$tmp/i.txt" "$tmp/$p.txt" > /dev/null; then
      len[$p]=$(head -n 1 "$tmp/$p.txt")
      if [ -z "$best" ] || [ "${len[$p]}" -lt "$(head -n 1 "$tmp/$best.txt")" ]; then best=$p; fi
    else
      len[$p]=-
    fi
  done
  # An exact answer is the optimum; without one, the bound of the shortest list.
  exact=$(awk '$2 == "exact" { print $1; exit }' "$build/programs.txt")
  if [ "${len[$exact]}" != - ]; then
    opt=${len[$exact]} label="$opt"
  else
    opt=$(bound "$tmp/i.txt" "$tmp/$best.txt") label="at least $opt"
  fi
  row="| $family | $n | $label |"
  for p in $programs; do
    if [ "${len[$p]}" = - ]; then
      row+=" gives up |"
    else
      row+=$(awk -v l="${len[$p]}" -v o="$opt" 'BEGIN { if (l == o) printf " %d |", l; else printf " %d (+%.1f %%) |", l, 100 * (l - o) / o }')
    fi
  done
  echo "$row"
  unset len
done
