#!/usr/bin/env bash
# The demo: builds KUNINST.EXE, installs the demo product into a Wine prefix the way an installer
# would (private, system, shared, read-only, in-use and help files, folders and a tree, a created
# INI file and changed entries, registry values of every type, keys and a tree, a service, Program
# Manager icons, a self-registering library, a program to run at uninstall), with the INSTALL.LOG
# that records it all; shows what kuninst-log's preview says an uninstall will do; lists the
# machine; runs the uninstaller through its wizard; and lists the machine again, item by item, with
# what changed marked.
#
#   tools/demo.sh              the uninstall
#   tools/demo.sh --rollback   the product is installed and then upgraded (a second section with
#                              backups); the uninstaller rolls the upgrade back
#   --unattended               (with either) the run a deployment tool makes: KUNINST.EXE /N, no
#                              wizard and no window, no restart (exit code 3010 when one is needed)
#   --headless                 (with either) never use your display
#
# Every run ends with the report it wrote into the temporary folder, printed.
#
# On your X display (when $DISPLAY is set) you drive the wizard. Headless, under Xvfb, the demo
# drives it: a picture of every page (a tour of the custom pages first, then the automatic run)
# and of the progress goes to build/win64/screenshots/demo-*.png.
# It stops everything it started (its Xvfb and helpers by pid, the Wine processes of its own prefix).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
source tools/deps.sh
ku_install_deps

HEADLESS=0
ROLLBACK=0
UNATTENDED=0
for arg in "$@"; do
    case $arg in
    --headless) HEADLESS=1 ;;
    --rollback) ROLLBACK=1 ;;
    --unattended) UNATTENDED=1 ;;
    *) echo "usage: tools/demo.sh [--rollback] [--unattended] [--headless]" >&2; exit 2 ;;
    esac
done
[ -z "${DISPLAY:-}" ] && HEADLESS=1

echo "== building KUNINST.EXE, kuninst-log and the demo's helpers (win64)"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j2 --target KUNINST kuninst-log demo_click hold_file service_fixture progman_server \
    selfreg_library record_run >/dev/null
PROGRAM="$ROOT/build/win64/src/KUNINST.EXE"
DEMO_BUILD="$ROOT/build/win64"
CLICK="$ROOT/build/win64/tools/demo_click.exe"

source tools/wine-env.sh
export KU_WINE_PREFIX="$ROOT/build/win64/demoprefix"
if [ $HEADLESS = 0 ]; then export KU_WINE_DISPLAY="$DISPLAY"; fi
source tools/demo/install.sh
cleanup() {
    demo_stop_helpers
    wine_down
}
trap cleanup EXIT
echo "== starting Wine (prefix $KU_WINE_PREFIX)"
wine_up "$ROOT/build/win64"

demo_clean
echo "== installing the demo product into $DEMO_DIR"
demo_install "$PROGRAM"
if [ $ROLLBACK = 1 ]; then
    echo "== upgrading it to 1.1 (a second section, with backups of what it replaces)"
    demo_upgrade
fi

LOG="$DEMO_DIR\\INSTALL.LOG"
echo
echo "== INSTALL.LOG as the installer wrote it"
tr -d '\r' <"$(demo_unix_path "$LOG")" | sed 's/^/  /'

# What stands beside the product while it is uninstalled: the Program Manager stand-in, and a program
# that holds BUSY.DLL open (the preview sees it in use too).
demo_start_helpers

echo
PREVIEW_OPTION=--automatic
[ $ROLLBACK = 1 ] && PREVIEW_OPTION=--rollback
echo "== what the uninstall will do: kuninst-log preview $PREVIEW_OPTION"
"$WINE64" "$ROOT/build/win64/tools/kuninst-log.exe" preview $PREVIEW_OPTION "$LOG" | tr -d '\r'

BEFORE=$(mktemp)
AFTER=$(mktemp)
echo
echo "== the machine before the uninstall"
demo_show | tee "$BEFORE" | sed 's/^/  /'

LOG_SHORT=$("$WINE64" winepath -s "$LOG" 2>/dev/null | tr -d '\r')
EXE="$DEMO_DIR\\KUNINST.EXE"
CAPTION="Uninstall Korvel Demo"
SHOT_DIR="$ROOT/build/win64/screenshots"
mkdir -p "$SHOT_DIR"
rm -f "$SHOT_DIR"/demo-*.png
shot() { import -display "$DISPLAY" -window root "$SHOT_DIR/demo-$1.png" 2>/dev/null && echo "   picture: $SHOT_DIR/demo-$1.png"; }
page() { "$WINE64" "$CLICK" title "$CAPTION" | tr -d '\r'; }
click() { "$WINE64" "$CLICK" click "$CAPTION" "$@"; }

# Pictures of the progress, spread over the run. Apart from the pause after the service is deleted,
# the run goes by faster than a picture is taken; so it goes on in steps: its process is stopped
# (SIGSTOP) while a picture is taken and compared with the one before, then let go (SIGCONT) for a
# step of 20 ms, which doubles (up to 320 ms) while the screen stays the same and starts again at
# 20 ms when it changes. Of the pictures that differ, seven spread evenly from first to last are kept.
progress_pictures() {  # pid of the run, name of the pictures
    local run=$1 name=$2 frames step=0.02 last='' sum count=0 rounds=0 picked previous index k
    frames=$(mktemp -d)
    while kill -0 "$run" 2>/dev/null && [ $rounds -lt 500 ]; do
        rounds=$((rounds + 1))
        kill -STOP "$run" 2>/dev/null || break
        import -display "$DISPLAY" -window root "$frames/frame.png" 2>/dev/null || true
        # (A black screen, after the windows are gone, is no picture of the progress.)
        sum=$(identify -format '%# %[fx:mean > 0.01]' "$frames/frame.png" 2>/dev/null) || sum=''
        if [ "${sum#* }" = 1 ] && [ "$sum" != "$last" ]; then
            mv "$frames/frame.png" "$frames/$count.png"
            last=$sum
            count=$((count + 1))
            step=0.02
        else
            step=$(awk -v s="$step" 'BEGIN { s *= 2; print (s > 0.32 ? 0.32 : s) }')
        fi
        # The run goes on only while the demo sleeps: a step is that long.
        kill -CONT "$run" 2>/dev/null || true
        sleep "$step"
    done
    picked=0 previous=-1
    for k in 0 1 2 3 4 5 6; do
        [ $count -gt 0 ] || break
        index=$(( (k * (count - 1) + 3) / 6 ))  # the nearest of the pictures that differ
        [ $index -gt $previous ] || continue
        previous=$index
        cp "$frames/$index.png" "$SHOT_DIR/demo-$name-$picked.png"
        picked=$((picked + 1))
    done
    rm -rf "$frames"
    echo "   $picked pictures of the progress (of $count different ones): $SHOT_DIR/demo-$name-*.png"
}

# The reports of earlier demo runs go, so that the one printed at the end is this run's.
REPORT_DIR=$("$WINE64" winepath -u "$("$WINE64" cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')" 2>/dev/null | tr -d '\r')
rm -f "$REPORT_DIR"/KUNINST\ *.txt

echo
status=0
if [ $UNATTENDED = 1 ]; then
    SWITCHES=/N
    [ $ROLLBACK = 1 ] && SWITCHES="/N /R"
    echo "== running: KUNINST.EXE $SWITCHES $LOG_SHORT   (unattended: no window, no restart)"
    "$WINE64" "$EXE" $SWITCHES "$LOG_SHORT" || status=$?
    # Wine hands a Linux shell only the low 8 bits of a program's exit code (3010 arrives as 194):
    # the code Windows programs see is the report's.
    REPORT=$(ls -t "$REPORT_DIR"/KUNINST\ *.txt 2>/dev/null | head -1 || true)
    [ -n "$REPORT" ] && status=$(tr -d '\r' <"$REPORT" | sed -n 's/^Exit code: //p')
    if [ "$status" = 3010 ]; then
        echo "   3010: done, a restart is needed to finish; the machine was not restarted, the replacements wait:"
        "$WINE64" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
            /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' | sed -n 's/^ *//p' | sed 's/^/   /'
    fi
elif [ $HEADLESS = 1 ]; then
    echo "== running: KUNINST.EXE $LOG_SHORT   (headless on $DISPLAY: the demo presses the buttons)"
    "$WINE64" "$EXE" "$LOG_SHORT" &
    run_pid=$!
    n=0
    # The custom pages first, each with every entry selected; then back to the first page.
    title=$(page)
    echo "   page: $title"; shot "$n-method"; n=$((n + 1))
    click 1001 1
    for _ in $(seq 1 14); do
        title=$(page)
        case $title in Perform*) break ;; esac
        echo "   page: $title"
        click 3 || true  # Select All, where the page has a list
        shot "$n-custom"; n=$((n + 1))
        click 1
    done
    "$WINE64" "$CLICK" first "$CAPTION"
    # The run itself: Automatic, then the rollback question when the log has backups.
    click 1000 1
    title=$(page)
    case $title in
    *ollback*)
        echo "   page: $title"; shot "$n-rollback"; n=$((n + 1))
        if [ $ROLLBACK = 1 ]; then click 1000 1; else click 1001 1; fi
        title=$(page) ;;
    esac
    echo "   page: $title"; shot "$n-finish"; n=$((n + 1))
    click 1
    # The progress, until the run ends; a restart question (the in-use file) is declined.
    "$WINE64" "$CLICK" answer reboot 2 >/dev/null 2>&1 &
    answer_pid=$!
    progress_pictures $run_pid "$n-progress"
    wait $run_pid || status=$?
    kill $answer_pid 2>/dev/null || true
else
    echo "== running: KUNINST.EXE $LOG_SHORT   (on your display $DISPLAY: choose and press Finish)"
    "$WINE64" "$EXE" "$LOG_SHORT" || status=$?
fi
echo "   exit code $status"

# When the uninstall removed the program's own file, its temporary copy finishes that a moment later.
demo_wait_for_copy
demo_stop_helpers

echo
echo "== the run's report ($REPORT_DIR)"
REPORT=$(ls -t "$REPORT_DIR"/KUNINST\ *.txt 2>/dev/null | head -1 || true)
if [ -n "$REPORT" ]; then
    echo "   $(basename "$REPORT")"
    # Item lines in columns (result, action, target, [detail]); the head and the end as they are.
    tr -d '\r' <"$REPORT" |
        awk -F'\t' 'NF >= 3 { printf "  %-9s %-22s %s%s\n", $1, $2, $3, ($4 != "" ? "  [" $4 "]" : ""); next }
                    { print "  " $0 }'
else
    echo "   none: the run did not reach the uninstall"
fi

echo
echo "== the machine after the uninstall (- gone, ~ changed, + new, blank: as it was)"
demo_show >"$AFTER"
demo_compare "$BEFORE" "$AFTER"
rm -f "$BEFORE" "$AFTER"
