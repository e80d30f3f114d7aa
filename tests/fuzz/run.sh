#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (build/fuzz) and runs them for a bounded time
# on their seed corpora: about a minute in all (KU_FUZZ_SECONDS), shared among the targets. Fails
# on any crash, leak, time-out or sanitizer report; findings are left in build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${KU_FUZZ_SECONDS:-60}
build=build/fuzz
# A smaller quarantine and shorter allocation stacks than the defaults: the targets allocate for
# every input, and this about doubles the inputs run a second. Findings are still caught; rerun
# one with ASAN_OPTIONS unset for the full allocation stack.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=8}

cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKU_FLAVOUR=native -DKU_FUZZ=ON >/dev/null
# target: its share of the time in percent, its seed folders (comma-separated), extra options
targets=(
    "fuzz_reader:50:tests/unit/logs,tests/fuzz/seeds/reader:-dict=tests/fuzz/reader.dict"
    "fuzz_messages:15:tests/fuzz/seeds/messages:"
    "fuzz_regdata:15:tests/fuzz/seeds/regdata:"
    "fuzz_status:20:tests/fuzz/seeds/status:"
)
names=()
for entry in "${targets[@]}"; do names+=("${entry%%:*}"); done
cmake --build "$build" -j2 --target "${names[@]}"

mkdir -p "$build/findings"
status=0
for entry in "${targets[@]}"; do
    IFS=: read -r name percent seeds extra <<< "$entry"
    share=$((seconds * percent / 100))
    corpus=$build/corpus/$name
    mkdir -p "$corpus"
    echo "fuzz: $name for ${share}s"
    # New inputs go to the first folder; the seeds in the repository are only read.
    # shellcheck disable=SC2086
    if ! "$build/tests/fuzz/$name" -max_total_time="$share" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$name-" $extra "$corpus" ${seeds//,/ } \
        > "$build/$name.out" 2>&1; then
        tail -40 "$build/$name.out"
        echo "fuzz: $name FAILED; the input is in $build/findings" >&2
        status=1
    else
        grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec|^Done' "$build/$name.out" || true
    fi
done
exit $status
