#!/usr/bin/env bash
# kuninst-log check on a table of slips an installer author makes: a clean log is silent with
# status 0; each slip, written into that clean log, gives a warning at the slip's offset and
# status 1; a log the reader refuses gives status 2 with the reason and offset.
# Usage: slips.sh TOOL native|wine
set -euo pipefail
tool=$1 mode=$2
work=$(mktemp -d)
source "$(dirname "$0")/drive.sh"
trap 'rm -rf "$work" "$drive/KUSLIP"' EXIT
rm -rf "$drive/KUSLIP"
mkdir -p "$drive/KUSLIP/APP/BACKUP"
for f in A.DLL B.DLL BACKUP/B.DLL; do echo x > "$drive/KUSLIP/APP/$f"; done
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

# A clean log of two sections: files with a backup recorded so that it goes, a folder, an INI
# entry, a changed value with its old data, a created value.
clean() {
    printf '***  INSTALL\r\nTitle: Slips Installation\r\n'
    printf 'Made Dir: C:\\KUSLIP\\APP\r\n'
    printf 'File Copy: C:\\KUSLIP\\APP\\A.DLL\r\n'
    printf 'INI File: C:\\KUSLIP\\APP\\APP.INI\r\nINI Sect: Options\r\nINI Item: Color\r\nINI Val: blue\r\nINI Old: red\r\n'
    printf 'RegDB Key: Software\\KorvelSlip\r\nRegDB Val: 2\r\nRegDB Name: Level\r\nRegDB Type: 3\r\nRegDB Root: 1\r\nRegDB Old: 1\r\n'
    printf '***  UPGRADE\r\nTitle: Slips Upgrade\r\n'
    printf 'File Copy: C:\\KUSLIP\\APP\\B.DLL\r\nBackup Copy: C:\\KUSLIP\\APP\\BACKUP\\B.DLL\r\n'
    printf 'File Copy: C:\\KUSLIP\\APP\\BACKUP\\B.DLL\r\n'
    printf 'RegDB Key: Software\\KorvelSlip\r\nRegDB Val: on\r\nRegDB Name: Notes\r\nRegDB Root: 1\r\n'
}

expect() {  # context, expected status, output file, then the lines it must hold (fixed strings)
    local context=$1 status=$2 file=$3 got line
    got=$(cat "$file.status")
    shift 3
    [ "$got" = "$status" ] || { echo "$context: status $got, expected $status"; cat "$file"; exit 1; }
    for line in "$@"; do
        grep -Fq -- "$line" "$file" || { echo "$context: missing [$line]"; cat "$file"; exit 1; }
    done
}

check() {  # the log text on stdin; output in $work/out, status in $work/out.status
    cat > "$drive/KUSLIP/APP/INSTALL.LOG"
    set +e
    run check "$log" | tr -d '\r' > "$work/out"
    echo "${PIPESTATUS[0]}" > "$work/out.status"
    set -e
}

clean | check
expect "the clean log" 0 "$work/out"
[ ! -s "$work/out" ] || { echo "the clean log is not silent:"; cat "$work/out"; exit 1; }

# Each row: context | perl substitution that writes the slip into the clean log | a perl string
# that begins where the warning points | the words of the warning.
while IFS='|' read -r context slip at words; do
    clean | perl -0pe "$slip" | check
    offset=$(clean | perl -0pe "$slip" | perl -0ne "print index(\$_, \"$at\")")
    [ "$offset" -ge 0 ] || { echo "$context: the row's place is not in its log"; exit 1; }
    expect "$context" 1 "$work/out" "$offset: warning: " "$words"
done <<'ROWS'
RegDB Root before RegDB Type|s/RegDB Type: 3\r\nRegDB Root: 1\r\n/RegDB Root: 1\r\nRegDB Type: 3\r\n/|RegDB Old: 1|a changed value becomes a created one
RegDB Name without its blank|s/RegDB Name: Notes/RegDB Name:Notes/|RegDB Name:Notes|"RegDB Name:" without the blank after its colon
keyword in another letter case|s/File Copy: (C:\\KUSLIP\\APP\\A)/file copy: $1/|file copy:|in another letter case
follow-up line out of its order|s/INI Sect: Options\r\nINI Item: Color\r\n/INI Item: Color\r\nINI Sect: Options\r\n/|INI Sect: Options|"INI Sect: " line where no record expects it
OEM section line with non-ASCII names|s/\*\*\*  UPGRADE/*** UPGRADE/; s/B\.DLL\r\nBackup/B\xe9.DLL\r\nBackup/|*** UPGRADE|the section is OEM text
backup copy no record installs|s/File Copy: C:\\KUSLIP\\APP\\BACKUP\\B\.DLL\r\n//|Backup Copy:|is installed by no record
LF-only line end|s/(Made Dir: C:\\KUSLIP\\APP)\r\n/$1\n/|\nFile Copy|a line ends with LF alone
changed value without its old data|s/RegDB Old: 1\r\n/RegDB Old: \r\n/|RegDB Old: \r|without its old data
path with a trailing blank|s/A\.DLL\r\n/A.DLL \r\n/|File Copy: C:\\KUSLIP\\APP\\A.DLL |the path ends with a blank
RegDB Key without RegDB Val|s/RegDB Val: 2\r\n//|RegDB Key: Software\\KorvelSlip|the RegDB Val line is missing
relative Made Dir|s/Made Dir: C:\\/Made Dir: /|Made Dir:|the folder is not an absolute path
ROWS

# Logs the reader refuses: status 2, where and why, and no model.
while IFS='|' read -r context text offset words; do
    printf "$text" | check
    expect "$context" 2 "$work/out" "failure.offset=$offset" "$words" 'messageBox.text=Invalid INSTALL.LOG file.'

    if grep -q '^PrivateFileList' "$work/out"; then echo "$context: a model was printed"; exit 1; fi
done <<'ROWS'
LF-only line ends|***  A\nTitle: A\nFile Copy: C:\\KUSLIP\\APP\\A.DLL\n|6|the lines end with LF alone
byte-order mark|\xef\xbb\xbf***  A\r\nTitle: A\r\n|0|byte-order mark
no Title line|***  A\r\nProduct: A\r\n|20|no line after the first section line begins with "Title:"
title in lower case|***  A\r\ntitle: A\r\n|8|the title line must begin with "Title:" in this letter case
ROWS
# The command and the options in any order; the usage on standard output for --help, on standard
# error with status 3 for a bad option.
clean | perl -0pe 's/RegDB Name: Notes/RegDB Name:Notes/' > "$drive/KUSLIP/APP/INSTALL.LOG"
run check "$log" > "$work/first" || true
run "$log" check > "$work/second" || true
[ -s "$work/first" ] && cmp -s "$work/first" "$work/second" || { echo "the order of the words changed the check"; exit 1; }
run --help > "$work/help" 2> "$work/err" || { echo "--help failed"; exit 1; }
grep -q '^usage: kuninst-log' "$work/help" && [ ! -s "$work/err" ] || { echo "--help did not print the usage on stdout"; exit 1; }
set +e
run check --everything "$log" > /dev/null 2>&1
status=$?
set -e
[ "$status" = 3 ] || { echo "a bad option gave status $status"; exit 1; }
echo "kuninst-log check warned of every slip, at its offset, and was silent on the clean log"
