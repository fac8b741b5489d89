#!/usr/bin/env bash
# The install as a distribution package makes it (prefix /usr, staged with DESTDIR): every file lands where
# users, desktops and XScreenSaver look for it, and the files are well-formed.
# Usage: x11_install.sh BUILD_DIR
set -u
build="$1"
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"
stage="$work/stage"

DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install"; }
root="$stage/usr"

for installed in bin/vellomar libexec/xscreensaver/vellomar; do
  [ -x "$root/$installed" ] || { fail "$installed is not installed as a program"; continue; }
  "$root/$installed" --version | grep -q "^vellomar [0-9]" || fail "$installed --version does not run"
done
cmp -s "$root/bin/vellomar" "$root/libexec/xscreensaver/vellomar" || fail "the two installed programs differ"

config="$root/share/xscreensaver/config/vellomar.xml"
if [ -f "$config" ]; then
  grep -q '<screensaver name="vellomar" _label="Vellomar">' "$config" || fail "vellomar.xml: no screensaver element"
  grep -q '<command arg="--root"/>' "$config" || fail "vellomar.xml: the command is not --root"
  grep -q '<_description>' "$config" || fail "vellomar.xml: no description"
  if command -v xmllint >/dev/null; then
    xmllint --noout "$config" || fail "vellomar.xml is not well-formed"
  fi
else
  fail "vellomar.xml is not installed"
fi

desktop="$root/share/applications/vellomar.desktop"
if [ -f "$desktop" ]; then
  grep -qx 'Exec=vellomar --window' "$desktop" || fail "vellomar.desktop does not run the window mode"
  grep -qx 'Exec=vellomar --config' "$desktop" || fail "vellomar.desktop has no settings action"
  grep -qx 'Icon=vellomar' "$desktop" || fail "vellomar.desktop: Icon is not vellomar"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "vellomar.desktop does not validate"
  fi
else
  fail "vellomar.desktop is not installed"
fi
# The entry by which MATE's and Xfce's screen savers list the hack: they run it only from XScreenSaver's folder,
# by its full path there, and only desktops that know the Screensaver category show it.
saver_entry="$root/share/applications/screensavers/vellomar.desktop"
if [ -f "$saver_entry" ]; then
  grep -qx 'Exec=/usr/libexec/xscreensaver/vellomar --root' "$saver_entry" || fail "the screen-saver entry's Exec: $(grep '^Exec' "$saver_entry")"
  grep -qx 'TryExec=/usr/libexec/xscreensaver/vellomar' "$saver_entry" || fail "the screen-saver entry's TryExec"
  grep -qx 'Categories=Screensaver;' "$saver_entry" || fail "the screen-saver entry is not in the Screensaver category"
  grep -qx 'OnlyShowIn=MATE;XFCE;' "$saver_entry" || fail "the screen-saver entry is not only for MATE and Xfce"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate --no-hints "$saver_entry" || fail "the screen-saver entry does not validate"
  fi
else
  fail "share/applications/screensavers/vellomar.desktop is not installed"
fi
# Installed elsewhere, the entry names the hack where that install put it.
DESTDIR="$work/elsewhere" cmake --install "$build" --prefix /opt/vellomar >"$work/install-elsewhere.log" 2>&1 ||
  { cat "$work/install-elsewhere.log"; fail "cmake --install --prefix /opt/vellomar"; }
grep -qx 'Exec=/opt/vellomar/libexec/xscreensaver/vellomar --root' \
  "$work/elsewhere/opt/vellomar/share/applications/screensavers/vellomar.desktop" ||
  fail "installed in /opt/vellomar, the screen-saver entry does not name the hack there"

# The metainfo, under the name of its component id, launching the installed desktop entry.
metainfo="$root/share/metainfo/net.orlenk.vellomar.metainfo.xml"
if [ -f "$metainfo" ]; then
  grep -q '<launchable type="desktop-id">vellomar.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch vellomar.desktop"
else
  fail "the metainfo is not installed in share/metainfo"
fi
# The icon the desktop entry names, in the sizes the theme directories promise.
for size in 32 256; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/vellomar.png"
  if [ ! -f "$icon" ]; then
    fail "no ${size}x${size} icon"
  elif command -v identify >/dev/null; then
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(identify -format '%wx%h' "$icon")"
  fi
done

# Compressed as Debian keeps documentation: gzip with no name and no time stored, so builds are reproducible.
compressed_well() {
  [ "$(od -An -tu1 -j3 -N5 "$1" | tr -s ' ')" = " 0 0 0 0 0" ] || fail "${1#"$root"/} stores a name or a time"
}

page="$root/share/man/man6/vellomar.6.gz"
if [ -f "$page" ]; then
  compressed_well "$page"
  gzip -dc "$page" >"$stage/vellomar.6" || fail "vellomar.6.gz does not decompress"
  if command -v groff >/dev/null; then
    warnings=$(groff -man -z -ww "$stage/vellomar.6" 2>&1)
    [ -z "$warnings" ] || fail "vellomar.6: $warnings"
  fi
  # Every option of --help is in the manual page.
  for option in $("$root/bin/vellomar" --help | grep -o -- '--[a-z-]*' | sort -u); do
    grep -q -- "${option//-/\\\\-}" "$stage/vellomar.6" || fail "vellomar.6 does not describe $option"
  done
  grep -q 'Orlenk/Vellomar.conf' "$stage/vellomar.6" || fail "vellomar.6 does not name the settings file"
else
  fail "vellomar.6.gz is not installed"
fi

# The copyright file in the machine-readable format, and the changelog, whose latest entry is this version.
copyright="$root/share/doc/vellomar/copyright"
if [ -f "$copyright" ]; then
  head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "copyright is not in the machine-readable format"
  grep -q '^Files: \*$' "$copyright" || fail "copyright has no paragraph for every file"
else
  fail "copyright is not installed"
fi
changelog="$root/share/doc/vellomar/changelog.gz"
if [ -f "$changelog" ]; then
  compressed_well "$changelog"
  version=$("$root/bin/vellomar" --version | cut -d' ' -f2)
  gzip -dc "$changelog" | head -n 1 | grep -q "^vellomar ($version) " ||
    fail "the changelog's latest entry is not for $version: $(gzip -dc "$changelog" | head -n 1)"
  if command -v dpkg-parsechangelog >/dev/null; then
    gzip -dc "$changelog" >"$stage/changelog"
    dpkg-parsechangelog -l "$stage/changelog" >/dev/null || fail "the changelog is not in Debian's format"
  fi
else
  fail "changelog.gz is not installed"
fi

finish install
