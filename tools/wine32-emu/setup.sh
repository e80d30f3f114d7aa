#!/usr/bin/env bash
# Makes a 32-bit Wine that runs under user-mode emulation, for machines whose kernel runs no 32-bit
# code (wine64's wow64 mode then starts no 32-bit program). Debian's 32-bit Wine of the installed
# version, its libraries and the static i386 emulator are unpacked into DIR (nothing is installed);
# the 64-bit Wine stays as it is. Prints the loader to use instead of /usr/lib/wine/wine64.
# Usage: tools/wine32-emu/setup.sh DIR      (again: does nothing when DIR is ready)
#
# How it fits together: a copy of the 64-bit loader in DIR/root/usr/lib/wine makes that folder Wine's
# binary folder; to start a 32-bit program Wine runs "wine-preloader wine ARGS" from there, and the
# wine-preloader written here starts the 32-bit loader under the emulator (and a 64-bit loader as it
# is). The 32-bit processes share the 64-bit wineserver, as with Debian's wine32 installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd)
root=$dir/root
bin=$root/usr/lib/wine

# The 32-bit libraries Wine loads (X11 for windows, FreeType and fontconfig for text); Wine itself of
# the installed 64-bit Wine's version, and the i386 emulator of the machine's architecture.
version=$(dpkg-query -W -f='${Version}' libwine:amd64)
packages="wine32:i386=$version libwine:i386=$version libc6:i386 libgcc-s1:i386 libunwind8:i386
  liblzma5:i386 zlib1g:i386 libx11-6:i386 libxext6:i386 libxcb1:i386 libxau6:i386 libxdmcp6:i386
  libbsd0:i386 libmd0:i386 libxrender1:i386 libxrandr2:i386 libxi6:i386 libxcursor1:i386
  libxinerama1:i386 libxcomposite1:i386 libxfixes3:i386 libfreetype6:i386 libpng16-16:i386
  libbrotli1:i386 libbz2-1.0:i386 libfontconfig1:i386 libexpat1:i386 qemu-user-static"
stamp="$version $(sha1sum "$here/mmap_noreplace.c" "$0" | sha1sum | cut -c1-12)"

if [ "$(cat "$dir/ready" 2>/dev/null)" = "$stamp" ]; then echo "$dir/wine"; exit 0; fi
rm -rf "$root" "$dir/debs" "$dir/ready"
mkdir -p "$dir/debs" "$root"
chmod 755 "$dir" "$dir/debs"  # apt downloads as its own user
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
# shellcheck disable=SC2086
if ! (cd "$dir/debs" && apt-get download -q $packages >/dev/null 2>&1); then
    apt-get update -q >/dev/null
    (cd "$dir/debs" && apt-get download -q $packages >/dev/null)
fi
# Wine's 32-bit Windows libraries of this version are in the 64-bit Wine's folder already (tools/deps.sh).
for deb in "$dir"/debs/*.deb; do
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$root" --exclude='./usr/lib/i386-linux-gnu/wine/i386-windows/*'
done
rm -rf "$dir/debs"
rm -rf "$root/usr/lib/i386-linux-gnu/wine/i386-windows"
ln -s /usr/lib/x86_64-linux-gnu/wine/i386-windows "$root/usr/lib/i386-linux-gnu/wine/i386-windows"
# Of the emulators, only the i386 one is used.
find "$root/usr/bin" -name 'qemu-*' ! -name qemu-i386-static -delete

# The 32-bit libraries are found through a cache of their own (the machine's cache names 64-bit ones).
mkdir -p "$root/etc"
printf '%s\n' /lib/i386-linux-gnu /usr/lib/i386-linux-gnu > "$root/etc/ld.so.conf"
ldconfig -r "$root"
clang --target=i386-linux-gnu -O2 -fPIC -shared -nostdlib -Wall -Wextra -Werror \
    -o "$root/usr/lib/i386-linux-gnu/mmap_noreplace.so" "$here/mmap_noreplace.c"
echo /usr/lib/i386-linux-gnu/mmap_noreplace.so > "$root/etc/ld.so.preload"

# The 64-bit loader, copied: Wine takes the folder of the running loader for its binary folder, and
# finds its 64-bit libraries beside it through the link.
cp /usr/lib/wine/wine64 "$bin/wine64"
mkdir -p "$root/usr/lib/x86_64-linux-gnu"
ln -sfn /usr/lib/x86_64-linux-gnu/wine "$root/usr/lib/x86_64-linux-gnu/wine"
cat > "$bin/wine-preloader" <<PRELOADER
#!/bin/sh
# Wine starts a program as: wine-preloader LOADER ARGS.
case "\$1" in
    *64) exec "\$@" ;;
esac
exec "$root/usr/bin/qemu-i386-static" -L "$root" "\$@"
PRELOADER
chmod 755 "$bin/wine-preloader"

# The loader to run: a new prefix gets Wine's 32-bit libraries in syswow64 before Wine first starts a
# 32-bit program in it. Wine's 32-bit side loads a library only from a file there (outside the first
# setup of a prefix), and the first setup's own 32-bit step needs them already.
cat > "$dir/wine" <<LOADER
#!/bin/sh
syswow64="\${WINEPREFIX:-\$HOME/.wine}/drive_c/windows/syswow64"
if [ ! -e "\$syswow64/kernel32.dll" ]; then
    mkdir -p "\$syswow64"
    cp -rsn /usr/lib/x86_64-linux-gnu/wine/i386-windows/. "\$syswow64/"
fi
exec "$bin/wine64" "\$@"
LOADER
chmod 755 "$dir/wine"
echo "$stamp" > "$dir/ready"
echo "$dir/wine"
