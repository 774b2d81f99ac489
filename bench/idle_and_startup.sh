#!/usr/bin/env bash
# What the real program costs when nothing happens, run headless on the sample game of a build:
#  - idle: the processor time (utime + stime of /proc/PID/stat) the program uses over some seconds
#    while it waits, with no input, on the picture it has shown last;
#  - start-up: the time from the program's start to its first presented frame, with the sample
#    game's one scenario file and with 1,000 of them. The headless player captures the frame every
#    few milliseconds; the first capture that finds a frame marks it (within about one pass of the
#    user-interface loop).
# Usage: bench/idle_and_startup.sh BUILD_DIR   (the folder with ruvo and demo/, e.g. build-bench)
# IDLE_SECONDS (default 10), SETTLE_SECONDS (default 3) and STARTUP_RUNS (default 5) change how
# long and how often it measures.
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR}
program=$build/ruvo
demo=$build/demo
idle_seconds=${IDLE_SECONDS:-10}
settle_seconds=${SETTLE_SECONDS:-3}
runs=${STARTUP_RUNS:-5}
if [[ ! -x $program || ! -f $demo/system.dat ]]; then
  echo "idle_and_startup: $program or $demo/system.dat is missing (build first)" >&2
  exit 1
fi

work=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# utime + stime of a process, in clock ticks.
cpu_ticks() {
  # The command name in field 2 may hold blanks; the fields counted from after its ")".
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12]))
}

# Starts the program headless on game folder $1 with control file $2 and log $3; sets pid. Its
# runtime folder is its own, so that the sample game running elsewhere on the machine does not make
# it a second start that ends at once.
mkdir -m 700 "$work/run"
start_program() {
  XDG_RUNTIME_DIR=$work/run RUVO_PLATFORM=headless RUVO_HEADLESS_SCRIPT=$2 RUVO_HEADLESS_LOG=$3 \
    "$program" "$1" >/dev/null 2>&1 &
  pid=$!
}

stop_program() {
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# --- idle ---------------------------------------------------------------------------------------
: >"$work/nothing.txt"
start_program "$demo" "$work/nothing.txt" "$work/idle.log"
sleep "$settle_seconds"
if ! kill -0 "$pid" 2>/dev/null; then
  echo "idle_and_startup: the program ended before it could be measured" >&2
  exit 1
fi
ticks_before=$(cpu_ticks "$pid")
time_before=$(date +%s%N)
sleep "$idle_seconds"
ticks_after=$(cpu_ticks "$pid")
time_after=$(date +%s%N)
stop_program
tick=$(getconf CLK_TCK)
idle_percent=$(awk -v t=$((ticks_after - ticks_before)) -v hz="$tick" \
  -v ns=$((time_after - time_before)) 'BEGIN { printf "%.2f", 100 * t / hz / (ns / 1e9) }')

# --- start-up -----------------------------------------------------------------------------------
# A game folder with `count` scenario files: the sample game's and copies of it under the other
# numbers.
make_game() {
  local folder=$work/game$1
  cp -r "$demo" "$folder"
  for ((n = 1; n < $1; ++n)); do
    cp "$demo/seen/seen0000.sdt" "$(printf '%s/seen/seen%04d.sdt' "$folder" "$n")"
  done
  echo "$folder"
}

# Captures every 2 ms for 30 s; the program is stopped as soon as one finds a frame.
for ((t = 0; t < 30000; t += 2)); do echo "at $t capture $work/frame.png"; done >"$work/poll.txt"

# Milliseconds from the start to the first frame in one run on folder $1 (empty: none seen).
first_frame_ms() {
  local log=$work/startup.log
  rm -f "$log"
  start_program "$1" "$work/poll.txt" "$log"
  local found= i=0
  while [[ -z $found ]] && ((i++ < 3000)) && kill -0 "$pid" 2>/dev/null; do
    sleep 0.01
    found=$(grep -m1 -E '^[0-9]+ capture .*\.png$' "$log" 2>/dev/null | cut -d' ' -f1 || true)
  done
  stop_program
  echo "$found"
}

startup_line() {
  local folder times=() ms
  folder=$(make_game "$1")
  for ((r = 0; r < runs; ++r)); do
    ms=$(first_frame_ms "$folder")
    [[ -n $ms ]] && times+=("$ms")
  done
  if ((${#times[@]} == 0)); then
    printf '%-52s %s\n' "start-up to the first frame, $1 scenario file(s)" "no frame seen"
    return
  fi
  mapfile -t times < <(printf '%s\n' "${times[@]}" | sort -n)
  printf '%-52s %6d ms  (median of %d; fastest %d ms)\n' \
    "start-up to the first frame, $1 scenario file(s)" "${times[$((${#times[@]} / 2))]}" \
    "${#times[@]}" "${times[0]}"
}

echo
echo "The program headless on $demo:"
printf '%-52s %6s %%  (of one core, over %d s)\n' "idle, waiting on its last picture" \
  "$idle_percent" "$idle_seconds"
startup_line 1
startup_line 1000
