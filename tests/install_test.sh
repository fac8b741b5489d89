#!/usr/bin/env bash
# `cmake --install` at any prefix, staged under DESTDIR as a package build stages it: every file lands under
# DESTDIR and the prefix and nowhere else, the same files at every prefix, XScreenSaver's where a daemon
# installed at that prefix reads its hacks and their option files, and folders made with mode 755 also
# under a umask that lets the group write.
# Usage: install_test.sh BUILD_DIR
set -u
build="$1"
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"

# What an install puts under its prefix, files and links, sorted.
expected="bin/vellomar
libexec/xscreensaver/vellomar
share/applications/screensavers/vellomar.desktop
share/applications/vellomar.desktop
share/doc/vellomar/changelog.gz
share/doc/vellomar/copyright
share/icons/hicolor/256x256/apps/vellomar.png
share/icons/hicolor/32x32/apps/vellomar.png
share/man/man6/vellomar.6.gz
share/metainfo/net.orlenk.vellomar.metainfo.xml
share/xscreensaver/config/vellomar.xml"

for prefix in /usr /usr/local /opt/vellomar; do
  stage="$work/stage${prefix//\//-}"
  # A umask that lets the group write, as many users have it: the installed folders still let only root write.
  if ! (umask 002 && DESTDIR="$stage" cmake --install "$build" --prefix "$prefix") >"$work/install.log" 2>&1; then
    fail "cmake --install --prefix $prefix: $(tail -n 5 "$work/install.log")"
    continue
  fi
  outside=$(cd "$stage" && find . -mindepth 1 \( -type f -o -type l \) | sed 's|^\./|/|' | grep -v "^$prefix/")
  [ -z "$outside" ] || fail "with --prefix $prefix these are installed outside it: $outside"
  installed=$(cd "$stage$prefix" 2>/dev/null && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
  [ "$installed" = "$expected" ] ||
    fail "with --prefix $prefix the installed files differ from the list: $(diff <(echo "$expected") <(echo "$installed"))"
  # What CMake says it installed is what is there: nothing went past DESTDIR.
  manifest=$(sed "s|^$stage||" "$build/install_manifest.txt" | LC_ALL=C sort)
  [ "$manifest" = "$(echo "$expected" | sed "s|^|$prefix/|")" ] ||
    fail "with --prefix $prefix install_manifest.txt differs: $(diff <(echo "$expected" | sed "s|^|$prefix/|") <(echo "$manifest"))"
  crooked=$(find "$stage" -mindepth 1 -type d ! -perm 755)
  [ -z "$crooked" ] || fail "folders not made with mode 755 under umask 002: $crooked"
  crooked=$(find "$stage" -type f ! -perm 644 ! -perm 755)
  [ -z "$crooked" ] || fail "files with modes other than 644 and 755: $crooked"
  "$stage$prefix/libexec/xscreensaver/vellomar" --version >/dev/null 2>&1 || fail "the hack at $prefix does not run"
done

# Debian's daemon, at the prefix /usr, reads its own hacks and their option files where the install at /usr puts
# Vellomar's.
if dpkg-query -W -f='${Status}' xscreensaver-data 2>/dev/null | grep -q 'install ok installed'; then
  for folder in /usr/libexec/xscreensaver /usr/share/xscreensaver/config; do
    dpkg-query -L xscreensaver-data | grep -q "^$folder/[^/]*$" || fail "Debian's XScreenSaver has no files in $folder"
  done
fi
finish install
