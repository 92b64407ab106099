#!/usr/bin/env bash
# Builds the fuzz targets with clang (in build-fuzz/) and runs each for a
# number of seconds, several at a time. Exits non-zero when any target finds
# a crash, a leak, a hang, an allocation beyond the limits or a sanitizer
# report; the input that did it is kept in build-fuzz/fuzz-runs/<target>/.
#
#   fuzz/run.sh                  every target, 30 seconds each
#   fuzz/run.sh 600              every target, 10 minutes each
#   fuzz/run.sh 60 ini_fuzz      one target
#   fuzz/run.sh 0                build only
#
# FUZZ_JOBS sets how many targets run at once (default: the number of cores).
# A target's options (such as -max_len) stand in its source on a line
# "// fuzz-options: ..."; its seeds are fuzz/corpus/<target>/ and its
# dictionary, where it has one, fuzz/dict/<target>.dict.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
shift || true
build="$root/build-fuzz"
jobs="${FUZZ_JOBS:-$(nproc)}"

if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [seconds] [target...]" >&2
  exit 2
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi
for t in "${targets[@]}"; do
  if [ ! -f "$root/fuzz/$t.cpp" ]; then
    echo "no fuzz target $t (fuzz/$t.cpp)" >&2
    exit 2
  fi
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKW_FUZZ=ON -DKW_BUILD_TESTS=OFF -DKW_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
[ "$seconds" -eq 0 ] && exit 0

# A fast file system for the files that the targets write for the readers.
tmp_base="$build/fuzz-runs"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then tmp_base=/dev/shm; fi

# Font and text libraries, and the window layer's shared cursors and icons,
# live for the whole process; the targets that reach windows (progress of
# raw processing, map styles) would otherwise report them as leaks.
export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0"

run_one() {
  local t="$1" work="$build/fuzz-runs/$1" options dict=() seeds=() tmp rc=0
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  options="$(sed -n 's|^// fuzz-options: *||p' "$root/fuzz/$t.cpp")"
  if [ -f "$root/fuzz/dict/$t.dict" ]; then dict=(-dict="$root/fuzz/dict/$t.dict"); fi
  if [ -d "$root/fuzz/corpus/$t" ]; then seeds=("$root/fuzz/corpus/$t"); fi
  tmp="$(mktemp -d "$tmp_base/kwfuzz-$t-XXXXXX")"
  # New inputs go to the work corpus; the committed seeds are only read.
  # shellcheck disable=SC2086
  TMPDIR="$tmp" "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=512 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    $options "${dict[@]}" "$work/corpus" "${seeds[@]}" >"$work/log" 2>&1 || rc=$?
  rm -rf "$tmp"
  echo "$rc" >"$work/rc"
}

running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

failed=0
printf '%-22s %-8s %12s %9s %7s %7s %7s\n' target result execs execs/s cov ft corpus
for t in "${targets[@]}"; do
  work="$build/fuzz-runs/$t"
  rc="$(cat "$work/rc" 2>/dev/null || echo 1)"
  log="$work/log"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  last="$(grep -E '^#[0-9]+.*cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 || true)"
  cov="$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' <<<"$last")"
  ft="$(sed -nE 's/.*ft: ([0-9]+).*/\1/p' <<<"$last")"
  corpus="$(sed -nE 's/.*corp: ([0-9]+).*/\1/p' <<<"$last")"
  result=ok
  if [ "$rc" != 0 ]; then
    result=FINDING
    failed=1
  fi
  printf '%-22s %-8s %12s %9s %7s %7s %7s\n' "$t" "$result" "${execs:--}" "${rate:--}" "${cov:--}" \
    "${ft:--}" "${corpus:--}"
done

if [ "$failed" -ne 0 ]; then
  for t in "${targets[@]}"; do
    work="$build/fuzz-runs/$t"
    if [ "$(cat "$work/rc" 2>/dev/null || echo 1)" != 0 ]; then
      echo
      echo "=== $t: exit $(cat "$work/rc" 2>/dev/null || echo '?'), log $work/log"
      tail -n 60 "$work/log"
      ls -1 "$work/artifacts" 2>/dev/null | sed "s|^|    artifact: $work/artifacts/|"
    fi
  done
  exit 1
fi
