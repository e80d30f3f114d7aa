# Sourced by tools/demo.sh after wine_up: installs the demo product into the Wine prefix the way an
# installer does, recording every change in INSTALL.LOG as it makes it, and lists the machine.
DEMO_SOURCE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/product"
DEMO_DIR='C:\Program Files\Korvel Demo'
DEMO_SHARED_INI='C:\windows\KORVEL.INI'

# C:\a\b -> the same file seen from Linux.
demo_unix_path() {
    local p=${1#[Cc]:}
    p=${p//\\//}
    echo "$WINEPREFIX/drive_c$p"
}

demo_log() { printf '%s\r\n' "$1" >>"$(demo_unix_path "$DEMO_DIR\\INSTALL.LOG")"; }

demo_reg() { "$WINE64" reg "$@" >/dev/null 2>&1; }

demo_root_key() { case $1 in 1) echo HKCU ;; 2) echo HKLM ;; *) echo HKCR ;; esac; }

# Puts the machine back to how it was before the product was first installed: no product, and the
# shared settings that other programs own, which the installation then changes.
demo_clean() {
    rm -rf "$(demo_unix_path "$DEMO_DIR")"
    demo_reg delete 'HKLM\Software\Korvel' /f || true
    demo_reg delete 'HKCU\Software\Korvel' /f || true
    demo_reg add 'HKCU\Software\Korvel\Shared' /v Owner /t REG_SZ /d Nobody /f
    demo_reg add 'HKCU\Software\Korvel\Shared' /v Home /t REG_EXPAND_SZ /d '%SystemRoot%' /f
    demo_reg add 'HKCU\Software\Korvel\Shared' /v Users /t REG_MULTI_SZ /d 'alice\0bob' /f
    demo_reg add 'HKCU\Software\Korvel\Shared' /v Count /t REG_DWORD /d 7 /f
    demo_reg add 'HKCU\Software\Korvel\Shared' /v Flags /t REG_BINARY /d 0102 /f
    demo_reg delete "$DEMO_SHARED_KEY" /v "$DEMO_SHARED_FILE" /f || true
    "$WINE64" sc stop "$DEMO_SERVICE" >/dev/null 2>&1 || true
    "$WINE64" sc delete "$DEMO_SERVICE" >/dev/null 2>&1 || true
    rm -f "$(demo_unix_path "$DEMO_SYSTEM_FILE")" "$(demo_unix_path "$DEMO_SHARED_FILE")" \
        "$(demo_unix_path "$DEMO_RAN")" "$(demo_unix_path 'C:\windows\temp\KORVDEMO-SVC.TXT')"
    demo_reg delete 'HKCU\Software\kutest-selfreg' /f || true
    rm -f "$(demo_unix_path "$DEMO_PROGMAN")" "$(demo_unix_path "$DEMO_GROUPS")"
    # the demo prefix is the demo's own: no replacement left from an earlier run waits for a restart
    demo_reg delete 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations /f || true
    printf '[Shared]\r\nOwner=Nobody\r\n' >"$(demo_unix_path "$DEMO_SHARED_INI")"
}

demo_make_dir() {
    mkdir -p "$(demo_unix_path "$1")"
    demo_log "Made Dir: $1"
}

demo_copy_file() {  # source (Linux), target (Windows)
    cp "$1" "$(demo_unix_path "$2")"
    demo_log "File Copy: $2"
}

demo_new_ini() {  # file section key value
    printf '[%s]\r\n%s=%s\r\n' "$2" "$3" "$4" >"$(demo_unix_path "$1")"
    demo_log "INI New: $1"
    demo_log "INI File: $1"
    demo_log "INI Sect: $2"
    demo_log "INI Item: $3"
    demo_log "INI Val: $4"
}

demo_change_ini() {  # file section key value old-value (the file holds only that section here)
    printf '[%s]\r\n%s=%s\r\n' "$2" "$3" "$4" >"$(demo_unix_path "$1")"
    demo_log "INI File: $1"
    demo_log "INI Sect: $2"
    demo_log "INI Item: $3"
    demo_log "INI Val: $4"
    demo_log "INI Old: $5"
}

demo_new_reg() {  # root-code key name value
    demo_reg add "$(demo_root_key "$1")\\$2" /v "$3" /t REG_SZ /d "$4" /f
    demo_log "RegDB Key: $2"
    demo_log "RegDB Val: $4"
    demo_log "RegDB Name: $3"
    demo_log "RegDB Root: $1"
}

demo_change_reg() {  # root-code key name value old-value (REG_SZ, type code 0)
    demo_reg add "$(demo_root_key "$1")\\$2" /v "$3" /t REG_SZ /d "$4" /f
    demo_log "RegDB Key: $2"
    demo_log "RegDB Val: $4"
    demo_log "RegDB Name: $3"
    demo_log "RegDB Type: 0"
    demo_log "RegDB Root: $1"
    demo_log "RegDB Old: $5"
}

demo_change_reg_typed() {  # root-code key name type-code reg-type new-data old-line...
    local root=$1 key=$2 name=$3 code=$4 type=$5 data=$6
    shift 6
    demo_reg add "$(demo_root_key "$root")\\$key" /v "$name" /t "$type" /d "$data" /f
    demo_log "RegDB Key: $key"
    demo_log "RegDB Val: $data"
    demo_log "RegDB Name: $name"
    demo_log "RegDB Type: $code"
    demo_log "RegDB Root: $root"
    local old
    for old in "$@"; do demo_log "RegDB Old: $old"; done
}

demo_reg_tree() {  # root-code key: a key with a subkey and a value in each
    demo_reg add "$(demo_root_key "$1")\\$2" /v Top /t REG_SZ /d tree /f
    demo_reg add "$(demo_root_key "$1")\\$2\\Deeper" /v Inner /t REG_DWORD /d 1 /f
    demo_log "RegDB Tree: $2"
    demo_log "RegDB Root: $1"
}

demo_fixture() {  # built target name (win64 build folder), target (Windows)
    local built
    built=$(find "$DEMO_BUILD" -iname "$1" -print -quit)
    [ -n "$built" ] || { echo "missing $1 (build the demo targets)" >&2; return 1; }
    cp "$built" "$(demo_unix_path "$2")"
}

# Windows paths of the system folder and of what the product puts there.
DEMO_SYSTEM='C:\windows\system32'
DEMO_SYSTEM_FILE="$DEMO_SYSTEM\\KORVDEMO.DLL"
DEMO_SHARED_FILE="$DEMO_SYSTEM\\KORVSHR.DLL"
DEMO_SHARED_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs'
DEMO_RAN='C:\windows\temp\KORVDEMO-RAN.TXT'
DEMO_SERVICE=KorvelDemo
DEMO_GROUPS='C:\windows\temp\KORVDEMO-GROUPS.TXT'
DEMO_PROGMAN='C:\windows\temp\KORVDEMO-PROGMAN.TXT'

# The first installation (1.0): one of every kind of change the uninstaller undoes.
demo_install() {  # the KUNINST.EXE to install with the product
    mkdir -p "$(demo_unix_path "$DEMO_DIR")"
    : >"$(demo_unix_path "$DEMO_DIR\\INSTALL.LOG")"
    demo_log "***  Korvel Demo 1.0 installed $(date '+%Y-%m-%d %H:%M')"
    demo_log "Title: Korvel Demo Installation"
    demo_log "Manufacturer: Korvel"
    demo_log "Product: Korvel Demo"
    demo_log "Version Number: 1.0"
    demo_make_dir "$DEMO_DIR"
    demo_copy_file "$1" "$DEMO_DIR\\KUNINST.EXE"
    demo_copy_file "$DEMO_SOURCE/README.TXT" "$DEMO_DIR\\README.TXT"
    demo_copy_file "$DEMO_SOURCE/DEMO.DAT" "$DEMO_DIR\\DEMO.DAT"
    # read-only: the uninstaller clears the attribute first
    demo_copy_file "$DEMO_SOURCE/README.TXT" "$DEMO_DIR\\LICENSE.TXT"
    "$WINE64" attrib +r "$DEMO_DIR\\LICENSE.TXT" >/dev/null 2>&1
    # a help file; its .GID and .FTS companions are what the help system makes beside it later
    demo_copy_file "$DEMO_SOURCE/README.TXT" "$DEMO_DIR\\DEMO.HLP"
    echo gid >"$(demo_unix_path "$DEMO_DIR\\DEMO.GID")"
    echo fts >"$(demo_unix_path "$DEMO_DIR\\DEMO.FTS")"
    # in use during the uninstall (the demo holds it open): an uninstall leaves it; a rollback puts
    # the backup over it at the next restart
    demo_copy_file "$DEMO_SOURCE/DEMO.DAT" "$DEMO_DIR\\BUSY.DLL"
    demo_make_dir "$DEMO_DIR\\Data"
    demo_copy_file "$DEMO_SOURCE/Data/SAMPLE.DAT" "$DEMO_DIR\\Data\\SAMPLE.DAT"
    # a cache tree, removed whole with what the program later put in it
    mkdir -p "$(demo_unix_path "$DEMO_DIR\\Cache\\Pages")"
    echo page >"$(demo_unix_path "$DEMO_DIR\\Cache\\Pages\\P1.TMP")"
    demo_log "File Tree: $DEMO_DIR\\Cache\\*.*"
    # system files: one pre-selected for removal, one shared with another product (counter 2)
    demo_log "Non-System File:"
    demo_copy_file "$DEMO_SOURCE/DEMO.DAT" "$DEMO_SYSTEM_FILE"
    demo_copy_file "$DEMO_SOURCE/DEMO.DAT" "$DEMO_SHARED_FILE"
    demo_reg add "$DEMO_SHARED_KEY" /v "$DEMO_SHARED_FILE" /t REG_DWORD /d 2 /f
    # a self-registering library: unregistered before it is removed
    demo_fixture selfreg_library.dll "$DEMO_DIR\\DEMOREG.DLL"
    demo_log "File Copy: $DEMO_DIR\\DEMOREG.DLL"
    demo_log "Self-Register: $DEMO_DIR\\DEMOREG.DLL"
    # a program to run at uninstall time
    demo_fixture record_run.exe "$DEMO_DIR\\CLEANUP.EXE"
    demo_log "File Copy: $DEMO_DIR\\CLEANUP.EXE"
    demo_log "Execute Path: $DEMO_DIR\\CLEANUP.EXE $DEMO_RAN /quiet"
    demo_log "Execute Name: Clean up the demo's settings"
    # a service
    demo_fixture service_fixture.exe "$DEMO_DIR\\DEMOSVC.EXE"
    demo_log "File Copy: $DEMO_DIR\\DEMOSVC.EXE"
    "$WINE64" sc create "$DEMO_SERVICE" binpath= "\"$DEMO_DIR\\DEMOSVC.EXE\" C:\\windows\\temp\\KORVDEMO-SVC.TXT" \
        >/dev/null 2>&1 || true
    "$WINE64" sc start "$DEMO_SERVICE" >/dev/null 2>&1 || true
    demo_log "Create Service: $DEMO_SERVICE"
    # Program Manager icons (a stand-in Program Manager answers while the uninstall runs)
    demo_log "Icon Group: Korvel Demo"
    demo_log "Icon Name: Korvel Demo Readme"
    demo_log "Icon Cmd: NOTEPAD.EXE $DEMO_DIR\\README.TXT"
    demo_log "Icon Group: Korvel Demo"
    demo_log "Icon Name: Korvel Demo Licence"
    demo_log "Icon Cmd: NOTEPAD.EXE $DEMO_DIR\\LICENSE.TXT"
    # INI: a created file, two changed entries of a file other programs own
    demo_new_ini "$DEMO_DIR\\DEMO.INI" Options Colour Blue
    printf '[Shared]\r\nOwner=Korvel Demo\r\nColour=Green\r\n' >"$(demo_unix_path "$DEMO_SHARED_INI")"
    demo_log_ini "$DEMO_SHARED_INI" Shared Owner "Korvel Demo" Nobody
    demo_log_ini "$DEMO_SHARED_INI" Shared Colour Green ""
    # registry: created values and keys, changed values of every type, a tree
    demo_new_reg 2 'Software\Korvel\Demo' Version 1.0
    demo_new_reg 2 'Software\Korvel\Demo' Path "$DEMO_DIR"
    demo_new_reg 1 'Software\Korvel\Demo\Settings' Tips yes
    demo_change_reg 1 'Software\Korvel\Shared' Owner "Korvel Demo" Nobody
    demo_change_reg_typed 1 'Software\Korvel\Shared' Home 1 REG_EXPAND_SZ '%ProgramFiles%\Korvel Demo' '%SystemRoot%'
    demo_change_reg_typed 1 'Software\Korvel\Shared' Users 2 REG_MULTI_SZ 'demo\0admin' alice bob
    demo_change_reg_typed 1 'Software\Korvel\Shared' Count 3 REG_DWORD 9 7
    demo_change_reg_typed 1 'Software\Korvel\Shared' Flags 4 REG_BINARY 0a0b 0102
    demo_reg_tree 2 'Software\Korvel\DemoTree'
}

# The upgrade (1.1): a second section; replaced files keep backups, so it can be rolled back.
demo_upgrade() {
    local dir
    dir=$(demo_unix_path "$DEMO_DIR")
    demo_log "***  Korvel Demo 1.1 upgrade $(date '+%Y-%m-%d %H:%M')"
    demo_log "Version Number: 1.1"
    cp "$dir/README.TXT" "$dir/README.BAK"
    printf 'Korvel Demo 1.1\r\n\r\nThe upgraded read-me.\r\n' >"$dir/README.TXT"
    demo_log "File Copy: $DEMO_DIR\\README.TXT"
    demo_log "Backup Copy: $DEMO_DIR\\README.BAK"
    cp "$dir/DEMO.DAT" "$dir/DEMO.BAK"
    printf 'demo 1.1 data' >"$dir/DEMO.DAT"
    demo_log "File Copy: $DEMO_DIR\\DEMO.DAT"
    demo_log "Backup Copy: $DEMO_DIR\\DEMO.BAK"
    cp "$dir/BUSY.DLL" "$dir/BUSY.BAK"
    printf 'busy 1.1' >"$dir/BUSY.DLL"
    demo_log "File Copy: $DEMO_DIR\\BUSY.DLL"
    demo_log "Backup Copy: $DEMO_DIR\\BUSY.BAK"
    printf 'What is new in 1.1\r\n' >"$dir/NEWS.TXT"
    demo_log "File Copy: $DEMO_DIR\\NEWS.TXT"
    cp "$(demo_unix_path "$DEMO_SHARED_INI")" "$dir/KORVEL.BAK"
    printf '[Shared]\r\nOwner=Korvel Demo 1.1\r\nColour=Green\r\n' >"$(demo_unix_path "$DEMO_SHARED_INI")"
    demo_log "File Edit: $DEMO_SHARED_INI"
    demo_log "Backup Copy: $DEMO_DIR\\KORVEL.BAK"
    demo_change_reg 1 'Software\Korvel\Shared' Owner "Korvel Demo 1.1" "Korvel Demo"
    demo_new_reg 2 'Software\Korvel\Demo' Upgraded 1.1
}

demo_log_ini() {  # file section key value old-value (empty: the entry was new)
    demo_log "INI File: $1"
    demo_log "INI Sect: $2"
    demo_log "INI Item: $3"
    demo_log "INI Val: $4"
    [ -n "$5" ] && demo_log "INI Old: $5"
    return 0
}

# Starts what stands beside the product during the uninstall: the Program Manager stand-in with the
# product's group, and a program holding BUSY.DLL open. demo_stop_helpers ends them (by pid).
demo_start_helpers() {
    printf '"Korvel Demo","KORVDEMO.GRP",2,0,0,0,0\r\n"Korvel Demo Readme","NOTEPAD.EXE","",NOTEPAD.EXE,0,0,0\r\n"Korvel Demo Licence","NOTEPAD.EXE","",NOTEPAD.EXE,0,0,0\r\n@@\r\n' \
        >"$(demo_unix_path "$DEMO_GROUPS")"
    : >"$(demo_unix_path "$DEMO_PROGMAN")"
    "$WINE64" "$(find "$DEMO_BUILD" -iname progman_server.exe -print -quit)" "$DEMO_GROUPS" "$DEMO_PROGMAN" &
    DEMO_PROGMAN_PID=$!
    "$WINE64" "$(find "$DEMO_BUILD" -iname hold_file.exe -print -quit)" "$DEMO_DIR\\BUSY.DLL" &
    DEMO_HOLD_PID=$!
    sleep 2
}

demo_stop_helpers() {
    local pid
    for pid in ${DEMO_PROGMAN_PID:-} ${DEMO_HOLD_PID:-}; do kill "$pid" 2>/dev/null || true; done
    DEMO_PROGMAN_PID= DEMO_HOLD_PID=
}

# What the demo product and everything it touches look like on the machine now: one item a line,
# "what = state", so that two listings can be compared item by item (demo_compare).
demo_show() {
    local dir f
    dir=$(demo_unix_path "$DEMO_DIR")
    if [ -d "$dir" ]; then
        (cd "$dir" && find . -mindepth 1 | sort) | while read -r f; do
            local win="$DEMO_DIR\\$(echo "${f#./}" | sed 's|/|\\|g')"
            if [ -d "$dir/$f" ]; then
                echo "folder $win = present"
            else
                local ro=""
                [ "$(stat -c %A "$dir/$f" | cut -c3)" = w ] || ro=", read-only"
                echo "file $win = $(stat -c %s "$dir/$f") bytes, $(md5sum <"$dir/$f" | cut -c1-8)$ro"
            fi
        done
    else
        echo "folder $DEMO_DIR = absent"
    fi
    for f in "$DEMO_SYSTEM_FILE" "$DEMO_SHARED_FILE"; do
        if [ -f "$(demo_unix_path "$f")" ]; then echo "system file $f = present"; else echo "system file $f = absent"; fi
    done
    local count
    count=$("$WINE64" reg query "$DEMO_SHARED_KEY" /v "$DEMO_SHARED_FILE" 2>/dev/null | tr -d '\r' | awk '/REG_/ {print $NF}' || true)
    echo "shared counter of $DEMO_SHARED_FILE = ${count:-none}"
    tr -d '\r' <"$(demo_unix_path "$DEMO_SHARED_INI")" | awk -v f="$DEMO_SHARED_INI" \
        '/^\[/ {s=$0; next} /=/ {k=substr($0,1,index($0,"=")-1); print "INI entry " f " " s " " k " = " substr($0,index($0,"=")+1)}'
    local key
    for key in 'HKLM\Software\Korvel' 'HKCU\Software\Korvel'; do
        "$WINE64" reg query "$key" /s 2>/dev/null | tr -d '\r' | awk -v root="$key" '
            /^HK/ {k=$0; shown=0; next}
            /^    / {sub(/^    /, ""); n=split($0, a, /    /); print "registry " k " value " a[1] " = " a[2] " " a[3]; next}'
        "$WINE64" reg query "$key" /s 2>/dev/null | grep -q . || echo "registry $key = absent"
    done
    if "$WINE64" reg query "HKLM\\System\\CurrentControlSet\\Services\\$DEMO_SERVICE" >/dev/null 2>&1; then
        echo "service $DEMO_SERVICE = installed"
    else
        echo "service $DEMO_SERVICE = absent"
    fi
    local calls ran progman
    calls=$("$WINE64" reg query 'HKCU\Software\kutest-selfreg' /v Calls 2>/dev/null | tr -d '\r' | grep -o 'library [A-Za-z]*' | tr '\n' ' ' || true)
    echo "self-registration calls of DEMOREG.DLL = ${calls:-none}"
    ran=$(cat "$(demo_unix_path "$DEMO_RAN")" 2>/dev/null | tr -d '\r' | sed 's/^.*CLEANUP.EXE/CLEANUP.EXE/' | tr '\n' ' ' || true)
    echo "uninstall-time program run = ${ran:-not run}"
    progman=$(cat "$(demo_unix_path "$DEMO_PROGMAN")" 2>/dev/null | tr -d '\r' | grep -iv 'ShowGroup' | tr '\n' ' ' || true)
    echo "Program Manager commands = ${progman:-none}"
    local pending
    pending=$("$WINE64" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations \
        2>/dev/null | tr -d '\r' | grep REG_MULTI_SZ | sed 's/.*REG_MULTI_SZ *//; s/\\0/\n/g' | grep -i 'korv' |
        tr '\n' ' ' || true)
    echo "replaced at the next restart = ${pending:-nothing}"
}

# Prints the listing after, item by item against the one before: "  " unchanged, "- " gone,
# "~ " changed (with the state before), "+ " new.
demo_compare() {  # before-file after-file
    awk -F ' = ' '
        NR == FNR { before[$1] = $2; order[++n] = $1; next }
        { after[$1] = $2; if (!($1 in before)) added[++m] = $1 }
        END {
            for (i = 1; i <= n; i++) {
                k = order[i]
                if (!(k in after)) printf "- %s = %s\n", k, before[k]
                else if (after[k] != before[k]) printf "~ %s = %s   (was: %s)\n", k, after[k], before[k]
                else printf "  %s = %s\n", k, after[k]
            }
            for (i = 1; i <= m; i++) printf "+ %s = %s\n", added[i], after[added[i]]
        }' "$1" "$2"
}

# Waits (at most 15 s) until no temporary copy of the uninstaller runs in this prefix.
demo_wait_for_copy() {
    local i p busy
    for i in $(seq 1 150); do
        busy=0
        for p in $(pgrep -if 'QXR1A2B' || true); do
            # The copy may end between pgrep and the read: its environ is gone, quietly.
            { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && busy=1
        done
        [ $busy = 0 ] && return 0
        sleep 0.1
    done
    echo "   the temporary copy is still running after 15 s"
}
