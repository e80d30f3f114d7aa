#!/usr/bin/env bash
# Fails unless every pattern (a GoogleTest filter pattern: Suite.Name, * and ? as wildcards) matches
# at least one test of the test program: a list of tests left out somewhere must not name a test
# that is gone, or a later one of that name would be left out unseen.
# Usage: tests/check-test-names.sh RUNNER TEST_EXE PATTERN...   (RUNNER: wine64, or "" to run it as is)
set -uo pipefail
runner=$1
exe=$2
shift 2
# Into a file, not a pipe: a program that Wine starts for the session may hold a pipe's writing end.
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
${runner:+"$runner"} "$exe" --gtest_list_tests >"$listing" || { echo "cannot list the tests of $exe" >&2; exit 1; }
names=()
suite=
while IFS= read -r line; do
    line=${line%$'\r'}
    case $line in
        "  "*) name=${line#  }; names+=("$suite${name%% *}") ;;
        ?*) suite=${line%% *} ;;
    esac
done <"$listing"
[ ${#names[@]} -gt 0 ] || { echo "$exe lists no test" >&2; exit 1; }
status=0
for pattern in "$@"; do
    found=0
    for name in "${names[@]}"; do
        # shellcheck disable=SC2053  # the pattern is a glob on purpose
        [[ $name == $pattern ]] && { found=1; break; }
    done
    [ $found = 1 ] || { echo "no test of $(basename "$exe") is named $pattern" >&2; status=1; }
done
[ $status = 0 ] && echo "every one of $# names matches a test of $(basename "$exe")"
exit $status
