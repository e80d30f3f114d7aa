# Sourced: installs the Debian packages the build and the tests need, when any is missing.
KU_PACKAGES="cmake ninja-build g++ clang libclang-rt-14-dev googletest
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine64 xvfb x11-apps imagemagick python3 fonts-dejavu-extra"
# Wine's 32-bit Windows libraries: with them wine64 runs 32-bit programs (its wow64 mode).
KU_WINE_I386_DIR=/usr/lib/x86_64-linux-gnu/wine/i386-windows

ku_install_deps() {
    local missing=() p
    for p in $KU_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing: ${missing[*]}"
        apt-get update -q
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
    ku_install_wine_i386
}

# Puts the 32-bit libraries of the installed Wine beside its 64-bit ones. This kernel starts no
# 32-bit Linux program, so Debian's 32-bit Wine cannot be installed and run; only its Windows-side
# files are taken out of the package of the same version and copied in, never over a file that is
# there. Nothing is done when they are in place already.
ku_install_wine_i386() {
    [ -f "$KU_WINE_I386_DIR/kernel32.dll" ] && [ -f "$KU_WINE_I386_DIR/ntdll.dll" ] && return 0
    local version work
    version=$(dpkg-query -W -f='${Version}' libwine:amd64) || return 1
    echo "installing: Wine's 32-bit Windows libraries (libwine:i386 $version, unpacked only)"
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -q
    work=$(mktemp -d)
    chmod 755 "$work"  # apt downloads as its own user
    if (cd "$work" && apt-get download -q "libwine:i386=$version") &&
        dpkg-deb -x "$work"/libwine_*_i386.deb "$work/root"; then
        mkdir -p "$KU_WINE_I386_DIR"
        cp -rn "$work/root/usr/lib/i386-linux-gnu/wine/i386-windows/." "$KU_WINE_I386_DIR/"
    fi
    rm -rf "$work"
    [ -f "$KU_WINE_I386_DIR/kernel32.dll" ] || { echo "Wine's 32-bit libraries are missing" >&2; return 1; }
}
