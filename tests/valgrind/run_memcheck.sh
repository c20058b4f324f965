#!/usr/bin/env bash
# Valgrind memcheck over a short UCI session: the engine must report no
# memory error and leak nothing (definitely or indirectly lost).
#
#   tests/valgrind/run_memcheck.sh <path to talvik>
#
# The session is driven line by line: "go depth 6" is let run to its
# "bestmove" before "go movetime 200" comes, which "stop" then ends.
set -uo pipefail

engine="${1:?usage: run_memcheck.sh <engine>}"
valgrind="${TALVIK_VALGRIND:-valgrind}"
if ! command -v "$valgrind" >/dev/null 2>&1; then
    echo "valgrind not found"
    exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="$work/out.txt"
report="$work/memcheck.txt"
: >"$out"

coproc ENGINE {
    "$valgrind" --tool=memcheck --error-exitcode=1 --leak-check=full \
        --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
        --fair-sched=yes --log-file="$report" "$engine"
}
# shellcheck disable=SC2153 # coproc ENGINE sets ENGINE_PID
engine_pid=$ENGINE_PID
to_engine=${ENGINE[1]}
from_engine=${ENGINE[0]}

send() { printf '%s\n' "$1" >&"$to_engine"; }

# Reads the engine's lines into the transcript until one starts with the
# word; false when none comes within the time.
await() {
    local word="$1" seconds="$2" line
    local deadline=$((SECONDS + seconds))
    while [ $SECONDS -lt $deadline ]; do
        if IFS= read -r -t $((deadline - SECONDS + 1)) line <&"$from_engine"; then
            printf '%s\n' "$line" >>"$out"
            [[ "$line" == "$word"* ]] && return 0
        else
            return 1
        fi
    done
    return 1
}

fail() {
    echo "FAIL: $1"
    echo "--- engine output ---"
    cat "$out"
    echo "--- memcheck ---"
    cat "$report" 2>/dev/null
    kill "$engine_pid" 2>/dev/null
    exit 1
}

send "uci"
await "uciok" 60 || fail "no uciok"
send "position startpos moves e2e4 e7e5"
send "go depth 6"
await "bestmove" 120 || fail "no bestmove after go depth 6"
send "go movetime 200"
send "stop"
await "bestmove" 60 || fail "no bestmove after go movetime 200 and stop"
send "quit"
exec {to_engine}>&-

wait "$engine_pid"
status=$?
# Whatever the engine printed after the last bestmove.
{ cat <&"$from_engine" >>"$out"; } 2>/dev/null || true

grep -q '^info depth 6 ' "$out" || fail "the depth-6 search printed no depth-6 line"
[ "$status" -eq 0 ] || fail "exit status $status (1: memcheck found errors or leaks)"
grep -q 'ERROR SUMMARY: 0 errors' "$report" || fail "memcheck reports errors"
echo "memcheck clean: $(grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|in use at exit' "$report" | sed 's/^==[0-9]*== //' | tr '\n' ';')"
