#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a while, all at once.
#
#   tests/fuzz/run_fuzz.sh [target...]        default: fen movetext san uci
#
# Environment:
#   FUZZ_SECONDS   seconds per target (default 60)
#   FUZZ_BUILD     build and work directory (default build-libfuzzer)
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
# `make test`. Exit status 1 when any target found something.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
support="$root/tests/support"
seconds="${FUZZ_SECONDS:-60}"
build="${FUZZ_BUILD:-$root/build-libfuzzer}"
timeout_s="${FUZZ_TIMEOUT:-20}"
parallel="${FUZZ_PARALLEL:-1}"
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fen movetext san uci)
jobs="$(nproc 2>/dev/null || echo 2)"

cxx="${FUZZ_CXX:-clang++}"
probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
has_libfuzzer() {
    command -v "$cxx" >/dev/null 2>&1 &&
        echo "$probe" | "$cxx" -x c++ -fsanitize=fuzzer,address,undefined - -o /dev/null >/dev/null 2>&1
}
if ! has_libfuzzer; then
    echo "clang with libFuzzer not found: installing clang and libclang-rt-14-dev"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq clang libclang-rt-14-dev >/dev/null
    has_libfuzzer || { echo "clang++ still cannot link -fsanitize=fuzzer" >&2; exit 2; }
fi

flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -mpopcnt -fno-sanitize-recover=all
       -fsanitize=address,undefined -I"$root/src" -I"$here" -I"$support")
mkdir -p "$build/obj" "$build/logs"

# Every file is instrumented for coverage. Comparison tracing, which lets
# libFuzzer solve the compares of the readers (FEN, move texts, commands,
# options), is left out of the search, the evaluation, the move generator
# and the board checker: their compares are on board data no input spells
# out, and tracing them costs more than half of a command session's time.
untraced_compares() {
    case "${1#"$root"/}" in
        src/eval/* | src/search/* | src/selftest/* | src/board/derived.cpp | src/board/zobrist.cpp | \
            src/moves/attacks.cpp | src/moves/makemove.cpp | src/moves/movegen.cpp | \
            src/moves/perft.cpp | tests/support/board_check.cpp) return 0 ;;
        *) return 1 ;;
    esac
}

# Objects are rebuilt when their source is newer, or all of them when any
# header or the compile flags changed since the last build.
stamp="$build/obj/.stamp"
flags_used="$build/obj/.flags"
rebuild_all=0
if [ ! -f "$stamp" ] || [ -n "$(find "$root/src" "$here" "$support" -name '*.h' -newer "$stamp" -print -quit)" ] ||
    [ "$(cat "$flags_used" 2>/dev/null)" != "$cxx ${flags[*]} $(declare -f untraced_compares)" ]; then
    rebuild_all=1
fi
compile_list=()
objects=()
while IFS= read -r src; do
    obj="$build/obj/$(echo "${src#"$root"/}" | tr '/' '_').o"
    objects+=("$obj")
    if [ "$rebuild_all" = 1 ] || [ "$src" -nt "$obj" ]; then compile_list+=("$src"); fi
done < <(find "$root/src" -name '*.cpp' ! -path "$root/src/uci/main.cpp" | sort)
for src in "$here/common.cpp" "$support/board_check.cpp" "${targets[@]/#/$here/fuzz_}"; do
    src="${src%.cpp}.cpp"
    obj="$build/obj/$(echo "${src#"$root"/}" | tr '/' '_').o"
    if [ "$rebuild_all" = 1 ] || [ "$src" -nt "$obj" ]; then compile_list+=("$src"); fi
done

if [ ${#compile_list[@]} -gt 0 ]; then
    echo "compiling ${#compile_list[@]} files with $cxx"
    # The engine and the harness are instrumented for coverage; libFuzzer's
    # driver comes in at the link.
    commands="$build/obj/.commands"
    : >"$commands"
    for src in "${compile_list[@]}"; do
        obj="$build/obj/$(echo "${src#"$root"/}" | tr '/' '_').o"
        coverage=(-fsanitize=fuzzer-no-link)
        untraced_compares "$src" && coverage+=(-fno-sanitize-coverage=trace-cmp)
        printf '%q ' "$cxx" "${flags[@]}" "${coverage[@]}" -c "$src" -o "$obj" >>"$commands"
        echo >>"$commands"
    done
    xargs -d '\n' -n 1 -P "$jobs" bash -c <"$commands"
fi
touch "$stamp"
echo "$cxx ${flags[*]} $(declare -f untraced_compares)" >"$flags_used"

for t in "${targets[@]}"; do
    obj_prefix="$build/obj/tests_fuzz_"
    "$cxx" -fsanitize=fuzzer,address,undefined "${objects[@]}" "${obj_prefix}common.cpp.o" \
        "$build/obj/tests_support_board_check.cpp.o" "${obj_prefix}fuzz_$t.cpp.o" \
        -lpthread -o "$build/fuzz_$t"
done
echo "built: ${targets[*]/#/$build/fuzz_}"

run_one() {
    local t="$1"
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
    local dict=()
    [ -f "$here/dict/$t.dict" ] && dict=(-dict="$here/dict/$t.dict")
    local limits=()
    [ "$t" = uci ] && limits=(-max_len="${FUZZ_UCI_MAX_LEN:-512}")
    # Standard output is closed: the engine's own answers are not of interest here.
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
        "$build/fuzz_$t" -max_total_time="$seconds" -timeout="$timeout_s" -print_final_stats=1 \
        -close_fd_mask=1 -artifact_prefix="$build/artifacts/$t/" "${dict[@]}" "${limits[@]}" ${FUZZ_ARGS:-} \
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
    artifacts="$(find "$build/artifacts/$t" -type f -newer "$stamp" | wc -l)"
    findings="none"
    if [ "${status[$t]}" != 0 ] || [ "$artifacts" -gt 0 ]; then
        found=1
        findings="$artifacts artifact(s) in $build/artifacts/$t; see $log"
    fi
    printf '%-9s %6s %10s %9s %7s %7s %6s  %s\n' "$t" "${status[$t]}" "${runs:-?}" "${rate:-?}" \
        "${cov:-?}" "${ft:-?}" "${corp:-?}" "$findings"
done
exit "$found"
