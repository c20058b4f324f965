#!/usr/bin/env bash
# Runs the libFuzzer targets that CMake built with TALVIK_FUZZ=ON (make fuzz
# installs clang and libFuzzer, builds them in build-libfuzzer/ and runs
# this), each for a while, all at once.
#
#   tests/fuzz/run_fuzz.sh [target...]        default: fen movetext san uci
#
# Environment:
#   FUZZ_SECONDS   seconds per target (default 60)
#   FUZZ_BUILD     the TALVIK_FUZZ build directory, where the targets are and
#                  the runs write (default build-libfuzzer)
#   FUZZ_TIMEOUT   seconds after which one input counts as a hang (default 20)
#   FUZZ_PARALLEL  1 runs the targets side by side (default), 0 one by one
#   FUZZ_ARGS      further libFuzzer flags, e.g. "-jobs=4 -workers=4"
#   FUZZ_UCI_MAX_LEN  longest generated input of the uci target (default 512
#                  bytes, a session of a few dozen lines; the seeds are
#                  replayed whole by `make test`)
#
# New inputs go to $FUZZ_BUILD/corpus/<target>, never into the seed corpus;
# crashes, leaks and hangs to $FUZZ_BUILD/artifacts/<target>/. Copy a
# reproducer into tests/fuzz/corpus/<target>/ to keep it replayed by
# `make test`. Exit status 1 when any target found something, 2 when a
# target has not been built.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${FUZZ_SECONDS:-60}"
build="${FUZZ_BUILD:-$root/build-libfuzzer}"
timeout_s="${FUZZ_TIMEOUT:-20}"
parallel="${FUZZ_PARALLEL:-1}"
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fen movetext san uci)

for t in "${targets[@]}"; do
    if [ ! -x "$build/tests/fuzz/fuzz_$t" ]; then
        echo "no fuzz target $build/tests/fuzz/fuzz_$t: make fuzz builds them (a TALVIK_FUZZ=ON build)" >&2
        exit 2
    fi
done
mkdir -p "$build/logs"
# Artifacts newer than this run's start are its findings.
started="$build/logs/.started"
touch "$started"

run_one() {
    local t="$1"
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
    local dict=()
    [ -f "$here/dict/$t.dict" ] && dict=(-dict="$here/dict/$t.dict")
    local limits=()
    [ "$t" = uci ] && limits=(-max_len="${FUZZ_UCI_MAX_LEN:-512}")
    local extra=()
    read -r -a extra <<<"${FUZZ_ARGS:-}"
    # Standard output is closed: the engine's own answers are not of interest here.
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
        "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout="$timeout_s" -print_final_stats=1 \
        -close_fd_mask=1 -artifact_prefix="$build/artifacts/$t/" "${dict[@]}" "${limits[@]}" "${extra[@]}" \
        "$build/corpus/$t" "$here/corpus/$t" >"$build/logs/$t.log" 2>&1
}

echo "fuzzing ${targets[*]} for $seconds s each (logs in $build/logs)"
declare -A status
if [ "$parallel" = 1 ]; then
    declare -A pids
    for t in "${targets[@]}"; do
        run_one "$t" &
        pids[$t]=$!
    done
    for t in "${targets[@]}"; do
        if wait "${pids[$t]}"; then status[$t]=0; else status[$t]=$?; fi
    done
else
    for t in "${targets[@]}"; do
        if run_one "$t"; then status[$t]=0; else status[$t]=$?; fi
    done
fi

found=0
printf '\n%-9s %6s %10s %9s %7s %7s %6s  %s\n' target status runs exec/s cov ft corpus findings
for t in "${targets[@]}"; do
    log="$build/logs/$t.log"
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
    last="$(grep -E '^#[0-9]+' "$log" | tail -1 || true)"
    cov="$(echo "$last" | sed -n 's/.*cov: \([0-9]*\).*/\1/p')"
    ft="$(echo "$last" | sed -n 's/.*ft: \([0-9]*\).*/\1/p')"
    corp="$(echo "$last" | sed -n 's/.*corp: \([0-9]*\).*/\1/p')"
    artifacts="$(find "$build/artifacts/$t" -type f -newer "$started" | wc -l)"
    findings="none"
    if [ "${status[$t]}" != 0 ] || [ "$artifacts" -gt 0 ]; then
        found=1
        findings="$artifacts artifact(s) in $build/artifacts/$t; see $log"
    fi
    printf '%-9s %6s %10s %9s %7s %7s %6s  %s\n' "$t" "${status[$t]}" "${runs:-?}" "${rate:-?}" \
        "${cov:-?}" "${ft:-?}" "${corp:-?}" "$findings"
done
exit "$found"
