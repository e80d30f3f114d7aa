#!/usr/bin/env bash
# kuninst-log check on a table of slips an installer author makes: a clean log of an install and
# an upgrade is silent with status 0; each slip, written into that clean log, gives its finding
# (error, warning or note) at the slip's line and column, as FILE:LINE:COLUMN: kind: ..., with the
# status it calls for; a log the reader refuses gives status 2 with the reason at its place; and
# the options: --strict, --format=json, "-" for standard input, "--", conflicting options.
# Usage: slips.sh TOOL native|wine|wine32
set -euo pipefail
tool=$1 mode=$2
work=$(mktemp -d)
source "$(dirname "$0")/drive.sh"
trap 'rm -rf "$work" "$drive/KUSLIP"' EXIT
rm -rf "$drive/KUSLIP"
mkdir -p "$drive/KUSLIP/APP/BACKUP"
for f in A.DLL B.DLL BACKUP/B.DLL ZDRAW.EXE ZCORE.DLL BACKUP/ZCORE.DLL; do echo x > "$drive/KUSLIP/APP/$f"; done
printf '[Options]\r\nColor=blue\r\n' > "$drive/KUSLIP/APP/APP.INI"
log='C:\KUSLIP\APP\INSTALL.LOG'

run() {  # the tool with its arguments; prints its output, returns its status
    if [ "$mode" = native ]; then
        "$tool" --root "$work/root" "$@"
    else
        # Without a display: the program's message and caption are printed all the same.
        env -u DISPLAY "$wine_loader" "$tool" "$@"
    fi
}

# A clean log of two sections: files, one installed over an earlier one with its backup recorded
# so that it goes, a self-registering library, a folder, an INI entry, a changed value with its
# old data, a created value and a service.
clean() {
    printf '***  INSTALL\r\nTitle: Slips Installation\r\n'
    printf 'Made Dir: C:\\KUSLIP\\APP\r\n'
    printf 'File Copy: C:\\KUSLIP\\APP\\A.DLL\r\n'
    printf 'File Copy: C:\\KUSLIP\\APP\\ZDRAW.EXE\r\n'
    printf 'INI File: C:\\KUSLIP\\APP\\APP.INI\r\nINI Sect: Options\r\nINI Item: Color\r\nINI Val: blue\r\nINI Old: red\r\n'
    printf 'RegDB Key: Software\\KorvelSlip\r\nRegDB Val: 2\r\nRegDB Name: Level\r\nRegDB Type: 3\r\nRegDB Root: 1\r\nRegDB Old: 1\r\n'
    printf 'Create Service: KorvelSlipSvc\r\n'
    printf '***  UPGRADE\r\nTitle: Slips Upgrade\r\n'
    printf 'File Copy: C:\\KUSLIP\\APP\\B.DLL\r\nBackup Copy: C:\\KUSLIP\\APP\\BACKUP\\B.DLL\r\n'
    printf 'File Copy: C:\\KUSLIP\\APP\\BACKUP\\B.DLL\r\n'
    printf 'File Copy: C:\\KUSLIP\\APP\\ZDRAW.EXE\r\n'
    printf 'File Copy: C:\\KUSLIP\\APP\\ZCORE.DLL\r\nBackup Copy: C:\\KUSLIP\\APP\\BACKUP\\ZCORE.DLL\r\n'
    printf 'File Copy: C:\\KUSLIP\\APP\\BACKUP\\ZCORE.DLL\r\n'
    printf 'Self-Register: C:\\KUSLIP\\APP\\ZCORE.DLL\r\n'
    printf 'RegDB Key: Software\\KorvelSlip\r\nRegDB Val: on\r\nRegDB Name: Notes\r\nRegDB Root: 1\r\n'
}

fail() { echo "$1"; cat "$work/out"; exit 1; }

check() {  # the options as arguments, the log text on stdin; output in $work/out, status in $work/status
    cat > "$drive/KUSLIP/APP/INSTALL.LOG"
    set +e
    run check "$@" "$log" | tr -d '\r' > "$work/out"
    echo "${PIPESTATUS[0]}" > "$work/status"
    set -e
}

clean | check
[ "$(cat "$work/status")" = 0 ] && [ ! -s "$work/out" ] || fail "the clean log is not silent (status $(cat "$work/status")):"

# The line and column of the first place in the log on stdin where the text $1 (a perl string)
# begins, counted as an editor counts them (CR LF, LF or CR end a line); nothing when it is not there.
place() {
    perl -0ne 'my $at = index($_, "'"$1"'"); exit if $at < 0; my $before = substr($_, 0, $at);
               my $line = 1 + (() = $before =~ /\r\n|\r|\n/g); $before =~ /([^\r\n]*)\z/;
               print $line, ":", length($1) + 1'
}

# Each row: context | check's options | a file under C:\KUSLIP\APP removed for the row | perl
# substitution that writes the slip into the clean log | a perl string that begins where the
# finding points | its kind | the status | words of the finding. Rows marked "reader:" wait for the
# reader to leave out the record (or refuse the log) that it now takes otherwise than meant.
# Every row runs; the failed ones are named together at the end.
failed=0
row_failed() { echo "$1"; cat "$work/out"; failed=$((failed + 1)); }
while IFS='|' read -r context options gone slip at kind status words; do
    [ -n "$context" ] || continue
    clean | perl -0pe "$slip" > "$work/log"
    where=$(place "$at" < "$work/log")
    [ -n "$where" ] || { echo "$context: the row's place is not in its log"; exit 1; }
    [ -z "$gone" ] || mv "$drive/KUSLIP/APP/$gone" "$work/gone"
    # shellcheck disable=SC2086  # the options are words
    check $options < "$work/log"
    [ -z "$gone" ] || mv "$work/gone" "$drive/KUSLIP/APP/$gone"
    if [ "$(cat "$work/status")" != "$status" ]; then
        row_failed "$context: status $(cat "$work/status"), expected $status:"
    elif ! grep -F -- "$log:$where: $kind: " "$work/out" | grep -Fq -- "$words"; then
        row_failed "$context: no $kind at $where with [$words]:"
    fi
done <<'ROWS'
title in another letter case, reader: refused|||s/Title: Slips Installation/TITLE: Slips Installation/|TITLE:|error|2|the title line must begin with "Title:" in this letter case
no title in the first section, reader: refused|||s/Title: Slips Installation\r\n//|Made Dir|error|2|records stand before the first "Title:" line
blank before RegDB Old|||s/RegDB Old: 1/ RegDB Old: 1/| RegDB Old|error|1|blanks before "RegDB Old: "
blank before INI Old|||s/INI Old: red/ INI Old: red/| INI Old|error|1|blanks before "INI Old: "
Backup Copy whose File Copy line was dropped|||s/File Copy: C:\\KUSLIP\\APP\\ZCORE\.DLL\r\n//|Backup Copy: C:\\KUSLIP\\APP\\BACKUP\\ZCORE|error|1|"File Copy: C:\KUSLIP\APP\ZDRAW.EXE" (line 23) is left out
Backup Copy with no file record before it|||s/File Copy: C:\\KUSLIP\\APP\\B\.DLL\r\n//|Backup Copy: C:\\KUSLIP\\APP\\BACKUP\\B.DLL|error|1|"Backup Copy: "
RegDB Type as a name, reader: left out|||s/RegDB Type: 3/RegDB Type: REG_DWORD/|RegDB Type: REG|error|1|is left out
RegDB Root as a name, reader: left out|||s/RegDB Root: 1\r\nRegDB Old/RegDB Root: HKCU\r\nRegDB Old/|RegDB Root: HKCU|error|1|is left out
DWORD old value in words, reader: left out|||s/RegDB Old: 1/RegDB Old: two/|RegDB Old: two|error|1|is left out
DWORD old value in hex, reader: left out|||s/RegDB Old: 1/RegDB Old: 0x2/|RegDB Old: 0x2|error|1|is left out
DWORD old value out of range, reader: left out|||s/RegDB Old: 1/RegDB Old: 4294967296/|RegDB Old: 4294967296|error|1|is left out
unknown type code, reader: left out|||s/RegDB Type: 3/RegDB Type: 7/|RegDB Type: 7|error|1|is left out
value changed, then created in a later section|||s/RegDB Name: Notes/RegDB Name: Level/|RegDB Key: Software\\KorvelSlip\r\nRegDB Val: on|warning|1|as changed (with "RegDB Old: ") at line 11
upgrade section with LF-only line ends|||s/(\*\*\*  UPGRADE.*)/$1 =~ s{\r\n}{\n}gr/se|\nTitle: Slips Upgrade|error|1|with LF alone
upgrade appended without its section line, reader: refused|||s/\*\*\*  UPGRADE\r\n//|Title: Slips Upgrade|error|2|a second "Title:" line in one section
backup copy missing from the disk||BACKUP/B.DLL|s/^//|Backup Copy: C:\\KUSLIP\\APP\\BACKUP\\B.DLL|note|0|is not on this machine
INI entry without a value on this machine|||s/INI Item: Color/INI Item: Missing/|INI Val: blue|note|0|is left out: the INI entry has no value
backup copy missing, strict|--strict|BACKUP/B.DLL|s/^//|Backup Copy: C:\\KUSLIP\\APP\\BACKUP\\B.DLL|note|1|is not on this machine
value name with a trailing blank|||s/RegDB Name: Notes/RegDB Name: Notes /|RegDB Name: Notes |warning|1|has a blank at its edge
service name with a trailing blank|||s/Create Service: KorvelSlipSvc/Create Service: KorvelSlipSvc /|Create Service|warning|1|has a blank at its edge
Self-Register before its file record, reader: left out|||s/(File Copy: C:\\KUSLIP\\APP\\ZCORE\.DLL\r\n)(.*?)(Self-Register: [^\r]*\r\n)/$3$1$2/s|Self-Register|error|1|is left out
keyword with a tab inside|||s/File Copy: (C:\\KUSLIP\\APP\\A)/File\tCopy: $1/|File\tCopy|error|1|written with a tab or more than one blank
two blanks after the colon|||s/File Copy: (C:\\KUSLIP\\APP\\A)/File Copy:  $1/|File Copy:  |error|1|a blank too many after "File Copy:"
relative Backup Copy|||s/Backup Copy: C:\\KUSLIP\\APP\\BACKUP\\B/Backup Copy: BACKUP\\B/|Backup Copy: BACKUP|error|1|is left out
registry tree of a one-part key under the classes|||s/Create Service/RegDB Tree: KorvelSlip.Document\r\nRegDB Root: 0\r\nCreate Service/|RegDB Tree|error|1|"RegDB Tree: KorvelSlip.Document"
File Tree of a shared folder|||s/Made Dir: C:\\KUSLIP\\APP/File Tree: C:\\Program Files/|File Tree|error|1|a place all programs share
entry of an INI file the log creates|||s/INI File: C:\\KUSLIP\\APP\\APP\.INI/INI New: \r\nINI File: C:\\KUSLIP\\APP\\APP.INI\r\nINI File: C:\\KUSLIP\\APP\\APP.INI/|INI File: C:\\KUSLIP\\APP\\APP.INI\r\nINI Sect|warning|1|the uninstall deletes that file
RegDB Root before RegDB Type|||s/RegDB Type: 3\r\nRegDB Root: 1\r\n/RegDB Root: 1\r\nRegDB Type: 3\r\n/|RegDB Old: 1|error|1|a changed value becomes a created one
RegDB Name without its blank|||s/RegDB Name: Notes/RegDB Name:Notes/|RegDB Name:Notes|error|1|"RegDB Name:" without the blank after its colon
keyword in another letter case|||s/File Copy: (C:\\KUSLIP\\APP\\A)/file copy: $1/|file copy:|error|1|in another letter case
follow-up line out of its order|||s/INI Sect: Options\r\nINI Item: Color\r\n/INI Item: Color\r\nINI Sect: Options\r\n/|INI Item: Color|error|1|is left out: the INI Sect line is missing
OEM section line with non-ASCII names|||s/\*\*\*  UPGRADE/*** UPGRADE/; s/B\.DLL\r\nBackup/B\xe9.DLL\r\nBackup/|*** UPGRADE|warning|1|the section is OEM text
backup copy no record installs|||s/File Copy: C:\\KUSLIP\\APP\\BACKUP\\B\.DLL\r\n//|Backup Copy: C:\\KUSLIP\\APP\\BACKUP\\B|warning|1|is installed by no record
LF-only line end|||s/(Made Dir: C:\\KUSLIP\\APP)\r\n/$1\n/|\nFile Copy|error|1|a line ends with LF alone
changed value without its old data|||s/RegDB Old: 1\r\n/RegDB Old: \r\n/|RegDB Old: \r|warning|1|without its old data
path with a trailing blank|||s/A\.DLL\r\n/A.DLL \r\n/|File Copy: C:\\KUSLIP\\APP\\A.DLL |warning|1|the path ends with a blank
RegDB Key without RegDB Val|||s/(RegDB Key: Software\\KorvelSlip\r\n)RegDB Val: 2\r\n/$1/|RegDB Name: Level|error|1|the RegDB Val line is missing
relative Made Dir|||s/Made Dir: C:\\/Made Dir: /|Made Dir:|error|1|the folder is not an absolute path
ROWS

[ "$failed" = 0 ] || { echo "$failed rows of slips failed"; exit 1; }

# Logs the reader refuses: status 2, the reason at its place, and what the uninstall says.
while IFS='|' read -r context text where words; do
    printf "$text" | check
    [ "$(cat "$work/status")" = 2 ] || fail "$context: status $(cat "$work/status"), expected 2:"
    grep -F -- "$log:$where: error: the log is refused: " "$work/out" | grep -F -- "$words" |
        grep -Fq 'Invalid INSTALL.LOG file.' || fail "$context: no refusal at $where with [$words]:"
done <<'ROWS'
LF-only line ends|***  A\nTitle: A\nFile Copy: C:\\KUSLIP\\APP\\A.DLL\n|1:7|the lines end with LF alone
byte-order mark|\xef\xbb\xbf***  A\r\nTitle: A\r\n|1:1|byte-order mark
no Title line|***  A\r\nProduct: A\r\n|3:1|no line after the first section line begins with "Title:"
title in lower case|***  A\r\ntitle: A\r\n|2:1|the title line must begin with "Title:" in this letter case
ROWS

# --strict counts notes; --format=json gives the same findings with their lines; "-" reads the log
# from standard input and names it <stdin>; "--" ends the options.
clean | perl -0pe 's/RegDB Name: Notes/RegDB Name:Notes/' > "$work/slip.log"
check --format=json < "$work/slip.log"
[ "$(cat "$work/status")" = 1 ] || fail "json: status $(cat "$work/status"), expected 1:"
where=$(place 'RegDB Name:Notes' < "$work/slip.log")
python3 - "$work/out" "${where%%:*}" "$log" <<'PY' || fail "json: not the documented report:"
import json, sys
report = json.load(open(sys.argv[1]))
assert report["command"] == "check" and report["status"] == 1 and report["log"] == sys.argv[3], report
found = [e for e in report["entries"] if e["kind"] == "error" and e["line"] == int(sys.argv[2])]
assert found and "without the blank" in found[0]["text"], report["entries"]
PY
set +e
run check - < "$work/slip.log" | tr -d '\r' > "$work/out"
echo "${PIPESTATUS[0]}" > "$work/status"
set -e
[ "$(cat "$work/status")" = 1 ] && grep -Fq "<stdin>:$where: error: " "$work/out" || fail "standard input:"
printf '***  A\r\nTitle: A\r\n' > "$drive/KUSLIP/APP/-"
set +e
run check -- 'C:\KUSLIP\APP\-' > "$work/out"
echo $? > "$work/status"
set -e
[ "$(cat "$work/status")" = 0 ] || fail "-- before a log named like an option: status $(cat "$work/status"):"

# The command and the options in any order; the usage on standard output for --help, on standard
# error with status 3 for a bad option and for options that conflict.
cp "$work/slip.log" "$drive/KUSLIP/APP/INSTALL.LOG"
run check "$log" > "$work/first" || true
run "$log" check > "$work/second" || true
[ -s "$work/first" ] && cmp -s "$work/first" "$work/second" || { echo "the order of the words changed the check"; exit 1; }
run --help > "$work/help" 2> "$work/err" || { echo "--help failed"; exit 1; }
grep -q '^usage: kuninst-log' "$work/help" && [ ! -s "$work/err" ] || { echo "--help did not print the usage on stdout"; exit 1; }
while IFS='|' read -r context arguments; do
    set +e
    # shellcheck disable=SC2086  # the arguments are words
    run $arguments "$log" > /dev/null 2> "$work/err"
    status=$?
    set -e
    [ "$status" = 3 ] && grep -q '^usage: kuninst-log' "$work/err" || { echo "$context: status $status"; cat "$work/err"; exit 1; }
done <<'ROWS'
unknown option|check --everything
two run options|preview --rollback --custom-all
--strict outside check|preview --strict
two formats|check --format=json --format=text
unknown format|check --format=xml
run option on check|check --rollback
ROWS
echo "kuninst-log check found every slip at its line, and was silent on the clean log"
