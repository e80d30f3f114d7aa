#!/usr/bin/env bash
# Mutation check of the safety mends: each row below puts one small, realistic fault into one mend
# (a sed expression on one file) and names the tests that must catch it. Every fault goes into a
# scratch copy of the sources as they stand (tracked files and new ones git does not ignore), never
# into this tree; the copy is built, the row's tests run against the faulty build, and the file is
# put back before the next row. At the end a table says, per row, which tests caught the fault, or
# that it survived: a surviving fault is a mend no test watches.
#
# Run on demand, not by tools/test.sh. Usage: tools/mutate.sh [--only REGEX] [--list] [--keep] [--help]
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    cat <<'EOF'
Usage: tools/mutate.sh [--only REGEX] [--list] [--keep] [--help]

Puts one fault at a time into each safety mend, in a scratch copy of the sources, builds it, runs
the tests named for that mend and prints a table: mutation, the tests that caught it, or SURVIVED.

  --only REGEX  only the rows whose name matches REGEX (grep -E)
  --list        print the rows (name, flavour, file, tests) and stop
  --keep        keep the scratch copy (its folder is printed)
  --help        this text

Time: about 20 minutes on two cores for every row: a first build of the native and win64 flavours
in the scratch copy (about ten minutes), a run of every named test without a fault, then per row a
rebuild of the changed file and its tests (seconds for a native row, half a minute for most win64
rows, about three minutes for the row checked by the killed-and-run-again tests).
Needs what tools/test.sh needs (MinGW-w64, Wine, Xvfb); the win64 rows run in a Wine prefix of the
scratch copy, started and stopped here. The scratch copy goes in $KU_MUTATE_DIR if set, otherwise
in a new folder under ${TMPDIR:-/tmp}. Exit code: 0 when every fault was caught, 1 when one
survived or the tests fail without a fault, 2 on a usage or set-up error.
EOF
}

# The rows ----------------------------------------------------------------------------------------
# row NAME FLAVOUR FILE SED-EXPRESSION TEST-REGEX
#   FLAVOUR   native or win64 (the preset the row's tests run in)
#   FILE      the source file, relative to the repository
#   SED       one sed expression that must change the file
#   REGEX     the ctest -R expression of the tests that must catch the fault
names=() flavours=() files=() edits=() tests=()
row() { names+=("$1") flavours+=("$2") files+=("$3") edits+=("$4") tests+=("$5"); }

# The log stays whole when a rollback cannot put an edited file back.
row edited-file-not-put-back win64 src/uninstall/driver_win.cpp \
    's/if (RemoveOrRestoreFile(item->path, item->backupPath, true) == FILE_NOT_RESTORED) runState.recordLeftUndone = 1;/RemoveOrRestoreFile(item->path, item->backupPath, true);/' \
    '^UninstallDriver\.EditedFileNotPutBackKeepsTheLogWhole$'
# SYSTEM.INI is replaced only by a copy of the whole file: a failed read is not its end.
row system-ini-read-to-its-end native src/engine/devices.cpp \
    's/if (LineReaderOffset() != size) return DEVICE_REWRITE_FAILED;/(void)size;/' \
    '^DeviceLines\.'
# The status file never goes to a device: the status file asks the guard's device names...
row status-file-device-names native src/shell/status.cpp \
    's/ \&\& !IsDeviceFileName(name)//' \
    '^StatusTemplate\.FileStaysInTheWindowsDirectory$'
# ...and that one list knows the console and clock devices.
row device-names-console-and-clock native src/base/places.cpp \
    's/, "CLOCK\$", "CONIN\$", "CONOUT\$"}/}/' \
    '^(StatusTemplate\.FileStaysInTheWindowsDirectory|Places\.DeviceNamespaceAndDeviceNames)$'
# A folder that holds a shared place (its parent, the drive's folders above it) is shared too.
row guard-on-a-shared-folders-parents native src/base/places.cpp \
    's/ || IsInside(place, folder)) return true;/) return true;/' \
    '^Places\.'
row guard-on-a-shared-folders-parents-here win64 src/base/places.cpp \
    's/ || IsInside(place, folder)) return true;/) return true;/' \
    '^FilesWin\.FolderAboveASharedFolderStays$'
# The guard is asked at every level of a tree, not only at its top.
row guard-at-every-level-of-a-tree win64 src/engine/files_win.cpp \
    's/if (strlen(directory) < 4 || GuardOfFolder(directory) != GUARD_NONE) return;/if (strlen(directory) < 4) return;/' \
    '^FilesWin\.'
# A system file goes only when it is selected or put back from its backup, never by default.
row system-file-kept-unless-selected native src/uninstall/decisions.cpp \
    's/return !systemFile \&\& IsAutomatic(rules)/return (!systemFile || item.removeByDefault) \&\& IsAutomatic(rules)/' \
    '^DriverRules\.'
# ...and the driver's system-file phase asks that rule as the system file's.
row system-file-phase-asks-its-rule win64 src/uninstall/driver_win.cpp \
    's/void RemoveSystemFile(FileItem \*item, int32_t) { RemoveListedFile(item, true); }/void RemoveSystemFile(FileItem *item, int32_t) { RemoveListedFile(item, false); }/' \
    '^(UninstallDriver\.SystemFileGoesOnlyWhenSelected|RecordKinds\.SilentUninstallDoesWhatEachKindSays)$'
# A counter an earlier run on the log lowered is not lowered again.
row counters-note win64 src/uninstall/shared_win.cpp \
    's/if (int32_t noted = LoweredBefore(path)) return noted;/if (int32_t noted = 0 * LoweredBefore(path)) return noted;/' \
    '^UninstallDriver\.(RunAgainAfterTheCounters|CountersFollowOnlyTheirOwnLogsNote|CountersStayLowered)'
# A line appended to WININIT.INI starts a line of its own.
row wininit-line-break win64 src/engine/replace_win.cpp \
    's/    if (size == 0) return true;/    if (size >= 0) return true;/' \
    '^(ReplaceWin|RemoveInUseAtRestart)\.'
# The rewritten SYSTEM.INI reaches the disk before it takes the file's place.
row system-ini-flush win64 src/engine/devices_win.cpp \
    's/return flushed \&\& closed;/return (flushed || closed) \&\& closed;/' \
    '^DevicesWin\.'
# A backup is put back only by a whole copy staged beside the file.
row staged-copy-of-a-restore win64 src/engine/replace_win.cpp \
    's/    if (!GateCopyFile(source, staged)) {/    if (!GateCopyFile(source, staged) \&\& false) {/' \
    '^(unit_full_drive|UninstallDriver\.BackupThatCannotBeCopiedKeepsTheFileAndTheLog|ReplaceWin\.)'
# A program the log runs is run once per log.
row program-run-once win64 src/uninstall/driver_win.cpp \
    's/        DoneBefore(ACTION_PROGRAM_RUN, action))/        (DoneBefore(ACTION_PROGRAM_RUN, action) \&\& false))/' \
    '(Interrupted|^UninstallDriver\.ProgramRunsOncePerLog$)'
# A backup is put back once per log, even when it could not be deleted.
row backup-put-back-once win64 src/uninstall/restore_win.cpp \
    's/if (DoneBefore(ACTION_PUT_BACK, path)) {/if (DoneBefore(ACTION_PUT_BACK, path) \&\& false) {/' \
    '^UninstallDriver\.BackupPutBackOnceWhenItCouldNotBeDeleted$'
# An INI file whose rewrite was stopped half-way is put back from its copy first.
row ini-copy-mended win64 src/uninstall/driver_win.cpp \
    's/    EachOpenActionBefore(ACTION_INI_COPY, ACTION_INI_COPY_GONE, PutBackIniCopy);/    (void)PutBackIniCopy;/' \
    '^UninstallDriver\.IniRewriteStoppedHalfWay'
# A cancelled or incomplete run keeps the program for the run that finishes the job.
row incomplete-run-keeps-the-program win64 src/shell/finish_win.cpp \
    's/    if (runState.cancelled || runState.recordLeftUndone) return;/    if (runState.cancelled) return;/' \
    '^(Relaunch\.IncompleteRunKeepsTheProgram|EndOfRunState\.SettingsFileGoesOnlyAfterARunThatEndedDone)$'
# A name inside a tree that reads as a path is never joined to its folder.
row names-inside-a-tree win64 src/engine/files_win.cpp \
    's/    if (IsEntryName(found.cFileName)) return found.cFileName;/    return found.cFileName;/' \
    '^Guard\.NamesInsideATreeStayInIt$'
# Registry keys are compared in one spelling: the 32-bit view is the same shared key.
row registry-keys-under-other-names native src/base/places.cpp \
    's/if (parts.Is(1, "Wow6432Node")) parts.Remove(1);//' \
    '^Places\.SharedRegistryKeys$'
# A relative log path is made full before the run changes the current folder.
row relative-log-path win64 src/shell/startup_win.cpp \
    's/^    char \*name = nullptr;$/    char *name = nullptr;\n    if (!name) return true;  \/\/ the path stays as it was written/' \
    '^Outcome\.RelativeLogPath(IsTheProductsOwn|ThroughTheWizard)$'
# Program Manager deletes an item only after its group was shown.
row dde-delete-after-the-group-was-shown native src/engine/progman.cpp \
    's/    if (!shown) return GROUP_NOT_SHOWN;/    (void)shown;/' \
    '^ProgramManagerText\.'

# The whole run is one function, read before it starts: an edit to this file while it runs cannot
# change what it does.
main() {
# Options -----------------------------------------------------------------------------------------
only='' list=0 keep=0
while [ $# -gt 0 ]; do
    case $1 in
    --help | -h) usage; exit 0 ;;
    --list) list=1 ;;
    --keep) keep=1 ;;
    --only) [ $# -ge 2 ] || { usage >&2; exit 2; }; only=$2; shift ;;
    *) usage >&2; exit 2 ;;
    esac
    shift
done

chosen=()
for i in "${!names[@]}"; do
    if [ -z "$only" ] || grep -Eq -- "$only" <<<"${names[$i]}"; then chosen+=("$i"); fi
done
[ ${#chosen[@]} -gt 0 ] || { echo "mutate: no row matches '$only'" >&2; exit 2; }
if [ $list = 1 ]; then
    for i in "${chosen[@]}"; do printf '%-38s %-7s %-32s %s\n' "${names[$i]}" "${flavours[$i]}" "${files[$i]}" "${tests[$i]}"; done
    exit 0
fi

# The scratch copy --------------------------------------------------------------------------------
scratch=${KU_MUTATE_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/kuninst-mutate.XXXXXX")}
mkdir -p "$scratch" || exit 2
log="$scratch/mutate.log"
wine_started=0
finish() {
    if [ $wine_started = 1 ]; then wine_down; fi
    if [ $keep = 1 ]; then echo "mutate: scratch copy kept in $scratch"; else rm -rf "$scratch"; fi
}
trap finish EXIT
(cd "$repo" && git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xmf - -C "$scratch" || exit 2
# (-m: every file copied now is newer than what an earlier run built in a kept scratch copy.)
# With the base folder at the root, compiler calls in the scratch copy name their files relative to
# the build folder, as in this tree, so a warm ccache serves the first build.
export CCACHE_BASEDIR=/ CCACHE_NOHASHDIR=true
cd "$scratch" || exit 2

needs() { for i in "${chosen[@]}"; do [ "${flavours[$i]}" = "$1" ] && return 0; done; return 1; }

build() {  # build FLAVOUR: configures once, then builds what changed; false on a build failure
    [ -f "build/$1/build.ninja" ] || cmake --preset "$1" >>"$log" 2>&1 || return 1
    cmake --build --preset "$1" >>"$log" 2>&1
}

# The names of the failed tests of a ctest run, on one line; empty when all passed.
run_tests() {  # run_tests FLAVOUR REGEX
    local output
    output=$(ctest --preset "$1" -R "$2" 2>&1)
    echo "$output" >>"$log"
    if grep -q 'No tests were found' <<<"$output"; then echo "(no test matches $2)"; return; fi
    if ! grep -q 'tests passed' <<<"$output"; then echo "(ctest did not run)"; return; fi
    local names
    names=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) ([^)]*)$/\1/p' <<<"$output" | sed 's/ *# GetParam().*//')
    [ -n "$names" ] || return 0
    local count
    count=$(wc -l <<<"$names")
    if [ "$count" -gt 4 ]; then names="$(head -3 <<<"$names")"$'\n'"and $((count - 3)) more"; fi
    tr '\n' ' ' <<<"$names" | sed 's/ $//'
}

if needs win64; then
    source "$repo/tools/wine-env.sh"
fi
for flavour in native win64; do
    needs $flavour || continue
    echo "mutate: building the $flavour flavour of the scratch copy in $scratch"
    build $flavour || { echo "mutate: the scratch copy does not build ($flavour); see $log" >&2; keep=1; exit 2; }
done
if needs win64; then
    wine_up "$scratch/build/win64" >>"$log" 2>&1 || { echo "mutate: Wine did not start" >&2; exit 2; }
    wine_started=1
fi

# Every row names tests that exist, and without a fault they all pass, or a caught fault would mean
# nothing.
status=0
for i in "${chosen[@]}"; do
    if ctest --preset "${flavours[$i]}" -N -R "${tests[$i]}" | grep -q 'Total Tests: 0'; then
        echo "mutate: no ${flavours[$i]} test matches the row ${names[$i]}: ${tests[$i]}" >&2
        exit 2
    fi
done
for flavour in native win64; do
    needs $flavour || continue
    # In batches: ctest's expressions hold at most nine groups.
    batches=() union='' groups=0
    for i in "${chosen[@]}"; do
        [ "${flavours[$i]}" = $flavour ] || continue
        open=${tests[$i]//[^(]/}
        if [ -n "$union" ] && [ $((groups + ${#open} + 1)) -gt 9 ]; then batches+=("$union"); union='' groups=0; fi
        union+="${union:+|}(${tests[$i]})"
        groups=$((groups + ${#open} + 1))
    done
    [ -n "$union" ] && batches+=("$union")
    for union in "${batches[@]}"; do
        failed=$(run_tests $flavour "$union")
        if [ -n "$failed" ]; then
            echo "mutate: without a fault, $flavour tests fail: $failed" >&2
            keep=1
            exit 1
        fi
    done
done

# One fault at a time -----------------------------------------------------------------------------
results=()
for i in "${chosen[@]}"; do
    file=${files[$i]}
    cp "$file" "$file.mutate-original"
    sed -i -e "${edits[$i]}" "$file"
    if cmp -s "$file" "$file.mutate-original"; then
        result="NOT APPLIED (the sed expression changed nothing)"
        status=1
    elif ! build "${flavours[$i]}"; then
        result="NOT BUILT (see $log)"
        status=1
    else
        failed=$(run_tests "${flavours[$i]}" "${tests[$i]}")
        if [ "${failed:0:1}" = "(" ]; then
            result="NOT RUN $failed"
            status=1
        elif [ -z "$failed" ]; then
            result="SURVIVED"
            status=1
        else
            result="caught by $failed"
        fi
    fi
    # Copied back, not moved: a newer time than the faulty object's makes the next build redo it.
    cp "$file.mutate-original" "$file" && rm -f "$file.mutate-original"
    results+=("$(printf '%-38s %-7s %s' "${names[$i]}" "${flavours[$i]}" "$result")")
    echo "mutate: ${results[-1]}"
done

echo
printf '%-38s %-7s %s\n' "mutation" "flavour" "result"
for line in "${results[@]}"; do echo "$line"; done
exit $status
}

main "$@"
exit
