#!/usr/bin/env bash
# Builds everything and runs every test: the release build, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each fuzz target.
# Ends with how long each stage took: wall-clock time, and the processor time
# (user + system) of everything it ran, which depends less on a busy machine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp

# Sets cpu to the processor time of this shell's finished children, in seconds.
# The builtin `times` must run in this shell (a subshell sees no children).
times_file=$(mktemp)
children_cpu() {
  times >"$times_file"
  cpu=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } print t }' "$times_file")
}

report=()
start=$(date +%s.%N)
stage() {  # stage <preset> <what> <command>...
  local preset=$1 what=$2 wall0 cpu0
  shift 2
  wall0=$(date +%s.%N)
  children_cpu
  cpu0=$cpu
  "$@"
  children_cpu
  report+=("$(awk -v p="$preset" -v w="$what" -v a="$wall0" -v b="$(date +%s.%N)" -v c="$cpu0" -v d="$cpu" \
    'BEGIN { printf "%-8s %-10s %8.1f %8.1f", p, w, b - a, d - c }')")
}
print_report() {
  rm -f "$times_file"
  [ ${#report[@]} -gt 0 ] || return 0
  echo
  echo "== stages on $jobs cores (seconds)"
  printf '%-8s %-10s %8s %8s\n' preset stage wall cpu
  printf '%s\n' "${report[@]}"
  children_cpu
  awk -v a="$start" -v b="$(date +%s.%N)" -v c="$cpu" \
    'BEGIN { printf "total    %.1f s wall (%.1f min), %.1f s cpu\n", b - a, (b - a) / 60, c }'
}
trap print_report EXIT

stage all deps bash tools/deps.sh
# ccache, where installed, makes a repeated run rebuild only what changed.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
for preset in default asan fuzz; do
  echo "== $preset"
  stage "$preset" configure cmake --preset "$preset" "${launcher[@]}" >/dev/null
  stage "$preset" build cmake --build --preset "$preset" -j "$jobs"
  stage "$preset" test ctest --preset "$preset" -j "$jobs"
done
