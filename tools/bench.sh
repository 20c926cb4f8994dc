#!/usr/bin/env bash
# The games' speed, headless and in a real window under Xvfb, beside a peer game (LTris), with
# each figure's goal. Run through `make bench`; it takes a few minutes and wants a quiet machine.
#   tools/bench.sh BUILD_DIR      (BENCH_ROUNDS=N window rounds, 3 by default)
#
# Window figures, per game, each in an Xvfb of its own (1280x1024, no window manager), sound
# through SDL's dummy driver for every game alike:
#   idle CPU  the game's utime+stime over 10 s at its menu, waiting for a key;
#   game CPU  the same over 10 s in a game with a key every 250 ms (xdotool, XTEST);
#   peak RSS  VmHWM at the end;
#   map / first frame  from the exec to the window being mapped and to its first not-all-black
#             picture, seen from outside by tools/window_watch (the same for the peer).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
bin=$build/bin
rounds=${BENCH_ROUNDS:-3}
source "$root/tests/e2e/private_xvfb.sh"

scratch=$(mktemp -d)
xvfb_pid=""
game_pid=""
stop_session() {
  [ -n "$game_pid" ] && { kill "$game_pid" 2>/dev/null; sleep 0.3; kill -9 "$game_pid" 2>/dev/null; } || true
  game_pid=""
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; } || true
  xvfb_pid=""
}
trap 'stop_session; rm -rf "$scratch"' EXIT

for tool in headless_bench platform_bench delay_probe key_frame_probe window_watch sixfall fivefall quintolin; do
  [ -x "$bin/$tool" ] || { echo "bench: $bin/$tool is missing (build it first)" >&2; exit 1; }
done
command -v ltris >/dev/null || [ -x /usr/games/ltris ] || { echo "bench: ltris is not installed" >&2; exit 1; }
ltris=$(command -v ltris || echo /usr/games/ltris)

verdict() { # verdict VALUE OP LIMIT  -> PASS or MISS
  awk -v v="$1" -v l="$3" -v op="$2" 'BEGIN {
    ok = (op == "<=") ? (v <= l) : (v >= l); print (v == "" || v == "-") ? "n/a " : (ok ? "PASS" : "MISS") }'
}
tck=$(getconf CLK_TCK)
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $12 + $13 }'; }
now_ns() { date +%s%N; }
# The threads' run time in ns from schedstat, finer than the ticks, with the thread ids it covers
# (it misses threads that ended, so it counts only when the same threads were there throughout).
run_ns() { local t ids="" sum=0 ns
  for t in /proc/"$1"/task/*; do read -r ns _ <"$t/schedstat" 2>/dev/null && { sum=$((sum + ns)); ids="$ids${t##*/},"; }; done
  echo "$ids $sum"; }
percent_ns() { awk -v c="$1" -v ns="$2" 'BEGIN { printf "%.3f", 100 * c / ns }'; }
percent() { # percent TICKS NS
  awk -v t="$1" -v ns="$2" -v hz="$tck" 'BEGIN { printf "%.2f", 100 * t / hz / (ns / 1e9) }'
}
# Of numbers on standard input, one a line: min-max, the median.
range() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END {
  if (lo == hi) print lo; else print lo "-" hi }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "== make bench: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# ---------------------------------------------------------------- headless
echo "== Headless simulation (tools/headless_bench, 100,000 settled pieces per run, CPU time)"
"$bin/headless_bench" --log /dev/null --no-replay >"$scratch/headless.txt" 2>&1
sed 's/^/   /' "$scratch/headless.txt"
speed_of() { awk -v n="$1" '$1 == n { print $2 }' "$scratch/headless.txt"; }
peak_of() { awk -v n="$1" '$1 == n { for (i = 1; i <= NF; ++i) if ($i == "peak") { a = $(i + 1); b = $(i + 5) }
  print (a > b ? a : b) / 1024 }' "$scratch/headless.txt"; }
echo
printf '   %-22s %14s  %s\n' "run" "per CPU-s" "goal >= 100000 settled pieces per CPU-s; peak RSS <= 20 MB"
for run in sixfall-plain fivefall-plain sixfall-rows fivefall-rows quintolin-moves; do
  speed=$(speed_of "$run"); peak=$(peak_of "$run")
  case $run in
    quintolin-moves) unit=moves goal="(no goal)" ;;
    *-rows) unit=pieces goal="$(verdict "$speed" ">=" 30000) (goal >= 30000 while rows clear)" ;;
    *) unit=pieces goal=$(verdict "$speed" ">=" 100000) ;;
  esac
  printf '   %-22s %10s %-6s %s   peak RSS %.1f MB %s\n' "$run" "$speed" "$unit" "$goal" "$peak" "$(verdict "$peak" "<=" 20)"
done
echo

# ---------------------------------------------------------------- platform_bench
echo "== Window backend (tools/platform_bench in Xvfb: Delay, draw to frame, idle in ReadKey)"
launch_private_xvfb 1280x1024 "$scratch/xvfb.log" && xvfb_pid=$LAUNCHED_XVFB_PID
SDL_AUDIODRIVER=dummy "$bin/platform_bench" --idle-seconds 5 >"$scratch/platform.txt" 2>&1
sed 's/^/   /' "$scratch/platform.txt"
echo
echo "== Delay's error, split (tools/delay_probe, 3 runs: the same waits, with the time each spent"
echo "   ready on the kernel's run queue without a processor, and a plain sleep_for beside it)"
for _ in 1 2 3; do SDL_AUDIODRIVER=dummy "$bin/delay_probe" >>"$scratch/delay.txt" 2>&1; done
sed 's/^/   /' "$scratch/delay.txt"
# Every run's Delay figures: platform_bench's and delay_probe's.
delay_figure() { # delay_figure median|p99
  { awk -v w="$1" '/^Delay error/ { for (i = 1; i <= NF; ++i) if ($i == w) print $(i + 1) }' "$scratch/platform.txt"
    awk -v w="$1" '$1 == "Delay" { for (i = 1; i <= NF; ++i) if ($i == w) { print $(i + 1); break } }' "$scratch/delay.txt"; }; }
delay_median=$(delay_figure median | median)
delay_p99=$(delay_figure p99 | median)
echo "   Delay over 4 runs: median $(delay_figure median | range) ms $(verdict "$delay_median" "<=" 1) (goal <= 1 ms)," \
  "p99 $(delay_figure p99 | range) ms $(verdict "$delay_p99" "<=" 3) (goal <= 3 ms; verdict on the median run)"
echo
echo "== Key to frame (tools/key_frame_probe in Xvfb: XTEST key press to the window update showing it)"
SDL_AUDIODRIVER=dummy "$bin/key_frame_probe" --keys 60 >"$scratch/keys.txt" 2>&1
sed 's/^/   /' "$scratch/keys.txt"
stop_session
echo

# ---------------------------------------------------------------- games in a window
declare -A idle game hwm mapped first xidle xgame
press() { xdotool key --clearmodifiers "$1" 2>/dev/null; sleep "${2:-0.3}"; }

# The keys that lead from the start to the menu (idle is measured there) and into a game, and
# the keys played in it.
to_menu() {
  case $1 in
    Sixfall|Fivefall) press x 1 ;;       # welcome -> task screen
    Quintolin) press x; press x 1 ;;      # welcome, task -> choice of the board
    LTris) sleep 1 ;;                     # its main menu is the first screen
  esac
}
to_game() {
  case $1 in
    Sixfall|Fivefall) press m; press x 1.5 ;;  # play with sound, through the tables
    Quintolin) for _ in $(seq 11); do press Right 0.05; done; press space 1 ;;
    # New Game; the game type from Demo to Classic; up to Start Game.
    LTris) press Down 0.2; press Return 0.5; for _ in 1 2 3 4 5; do press Down 0.2; done
      press Right 0.2; for _ in 1 2 3 4; do press Up 0.2; done; press Return 1.5 ;;
  esac
}
game_keys() {
  case $1 in
    Sixfall|Fivefall) echo Left Left d Right Right s Left space ;;
    Quintolin) echo Up space Down d Left space Right space ;;
    LTris) echo Left Left Up Right Right Up Left space ;;
  esac
}

# The tables it fills are read through a name reference in values().
# shellcheck disable=SC2034
measure_game() { # measure_game TITLE ROUND COMMAND...
  local title=$1 round=$2; shift 2
  local work=$scratch/$title-$round
  mkdir -p "$work/home"
  # A stored speed check (714 hundredths), so that none runs at the start.
  [ "$title" = Sixfall ] && printf '\x8a\x00\x00\x00\x80\x32' >"$work/sixsped"
  [ "$title" = Fivefall ] && printf '\x8a\x00\x00\x00\x80\x32' >"$work/speed"
  launch_private_xvfb 1280x1024 "$work/xvfb.log" || { echo "   $title: no Xvfb"; return; }
  xvfb_pid=$LAUNCHED_XVFB_PID
  (cd "$work" && HOME=$work/home SDL_AUDIODRIVER=dummy exec "$bin/window_watch" "$title" \
    "$work/pid" "$@" >"$work/watch" 2>"$work/stderr") &
  local watcher=$!
  for _ in $(seq 150); do grep -q first_frame "$work/watch" 2>/dev/null && break; sleep 0.1; done
  game_pid=$(cat "$work/pid" 2>/dev/null)
  mapped[$title,$round]=$(sed -n 's/.*map_ms=\([-0-9.]*\).*/\1/p' "$work/watch")
  first[$title,$round]=$(sed -n 's/.*first_frame_ms=\([-0-9.]*\).*/\1/p' "$work/watch")
  local window
  window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
  if [ -z "$game_pid" ] || [ -z "$window" ]; then
    echo "   $title: no window ($(cat "$work/stderr"))"; stop_session; wait "$watcher" 2>/dev/null; return
  fi
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 0.5
  to_menu "$title"
  sleep 1
  local t0 c0 x0 t1 c1 x1
  local r0 r1
  t0=$(now_ns); c0=$(cpu_ticks "$game_pid"); x0=$(cpu_ticks "$xvfb_pid"); r0=$(run_ns "$game_pid")
  sleep 10
  t1=$(now_ns); c1=$(cpu_ticks "$game_pid"); x1=$(cpu_ticks "$xvfb_pid"); r1=$(run_ns "$game_pid")
  if [ "${r0% *}" = "${r1% *}" ]; then
    idle[$title,$round]=$(percent_ns $((${r1#* } - ${r0#* })) $((t1 - t0)))
  else
    idle[$title,$round]=$(percent $((c1 - c0)) $((t1 - t0)))
  fi
  xidle[$title,$round]=$(percent $((x1 - x0)) $((t1 - t0)))
  to_game "$title"
  local keys k=0
  read -ra keys <<<"$(game_keys "$title")"
  t0=$(now_ns); c0=$(cpu_ticks "$game_pid"); x0=$(cpu_ticks "$xvfb_pid")
  local until=$((t0 + 10000000000)) next=$t0
  while [ "$(now_ns)" -lt "$until" ]; do
    xdotool key "${keys[k % ${#keys[@]}]}" 2>/dev/null
    k=$((k + 1)); next=$((next + 250000000))
    local left=$(((next - $(now_ns)) / 1000000))
    [ "$left" -gt 0 ] && sleep "$(awk -v ms="$left" 'BEGIN { printf "%.3f", ms / 1000 }')"
  done
  t1=$(now_ns); c1=$(cpu_ticks "$game_pid"); x1=$(cpu_ticks "$xvfb_pid")
  game[$title,$round]=$(percent $((c1 - c0)) $((t1 - t0)))
  xgame[$title,$round]=$(percent $((x1 - x0)) $((t1 - t0)))
  hwm[$title,$round]=$(awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$game_pid/status" 2>/dev/null)
  kill -0 "$game_pid" 2>/dev/null || echo "   ($title ended during the measurement)"
  stop_session
  wait "$watcher" 2>/dev/null
}

titles=(Sixfall Fivefall Quintolin LTris)
echo "== In a window under Xvfb, $rounds rounds, each game in a fresh Xvfb; ranges are min-max"
for round in $(seq "$rounds"); do
  measure_game Sixfall "$round" "$bin/sixfall"
  measure_game Fivefall "$round" "$bin/fivefall"
  measure_game Quintolin "$round" "$bin/quintolin"
  measure_game LTris "$round" "$ltris"
done

values() { local -n table=$1; local t=$2 r; for r in $(seq "$rounds"); do echo "${table[$t,$r]:--}"; done; }
peer_idle=$(values idle LTris | median)
printf '   %-26s' ""; for t in "${titles[@]}"; do printf '%-18s' "$t"; done; echo
row() { # row LABEL TABLE OP LIMIT [peer-share]
  local label=$1 name=$2 op=$3 limit=$4 t
  printf '   %-26s' "$label"
  for t in "${titles[@]}"; do
    local vals worst mark
    vals=$(values "$name" "$t")
    worst=$(median <<<"$vals")
    mark=""
    if [ "$t" != LTris ] && [ -n "$op" ]; then
      mark=$(verdict "$worst" "$op" "$limit")
      if [ "${5:-}" = peer ] && [ "$mark" = PASS ]; then
        mark=$(awk -v v="$worst" -v p="$peer_idle" 'BEGIN { print (v <= p / 15) ? "PASS" : "MISS" }')
      fi
    fi
    printf '%-18s' "$(range <<<"$vals") $mark"
  done
  echo
}
row "idle CPU at menu, %" idle "<=" 0.5 peer
row "game CPU, keys/250ms, %" game "<=" 2
row "peak RSS (VmHWM), MB" hwm "<=" 20
row "window mapped, ms" mapped "" ""
row "first frame, ms" first "<=" 150
row "Xvfb CPU at menu, %" xidle "" ""
row "Xvfb CPU in game, %" xgame "" ""
echo "   goals: idle <= 0.5 % of a core and <= 1/15 of the peer's ($(awk -v p="$peer_idle" 'BEGIN { printf "%.3f", p / 15 }') %);"
echo "          game <= 2 %; peak RSS <= 20 MB; first frame <= 150 ms. The verdict is taken on the median round."
echo "   CPU: utime+stime of the game's process (all threads) from /proc, $tck ticks a second."
