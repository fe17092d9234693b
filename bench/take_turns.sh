# The rounds of a benchmark, for the run.sh scripts to source.
#   take_turns REPEAT RUN NAME...   runs "RUN NAME" for every NAME in turn, REPEAT rounds,
#                                   and keeps the best time of each in best[NAME] (ns)
#   seconds NAME                    prints that best time in seconds
# The contenders take turns in every round, so that a change in the machine's load hits
# them alike.
declare -A best
now() { date +%s%N; }
take_turns() {
  local repeat=$1 run=$2 name start took
  shift 2
  for _ in $(seq 1 "$repeat"); do
    for name in "$@"; do
      start=$(now)
      "$run" "$name"
      took=$(( $(now) - start ))
      if [ -z "${best[$name]:-}" ] || [ "$took" -lt "${best[$name]}" ]; then best[$name]=$took; fi
    done
  done
}
seconds() { awk -v ns="${best[$1]}" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
