#!/usr/bin/env bash
# The Debian package as a user gets it. Usage: package_test.sh SOURCE_DIR BUILD_DIR PROBE GROUP, where GROUP is
#   build    dpkg-buildpackage makes the source package and vellomar_<version>_<arch>.deb from the checkout's
#            files in BUILD_DIR/package-test (DEB_BUILD_OPTIONS=nocheck: the suites run in the build folder): its
#            control fields, its files, stripped programs
#   lint     lintian --pedantic finds nothing in the source or the binary package but what debian/ overrides
#            with a reason, and blhc finds Debian's hardening flags on every compiler and linker line of the log
#   install  (as root) an earlier version installs, the package upgrades it while the saver runs, the installed
#            program, manual page and XScreenSaver files work, the package's own tests (debian/tests) pass on the
#            installed saver, and removing and purging it leaves none of its files and the running saver unharmed
# The install group changes the system: it refuses to run where vellomar is installed already or any of its
# files exists, and whatever happens it leaves the package uninstalled.
set -u
source_dir="$1"
build="$2"
probe="$3"
group="$4"
out="$build/package-test"
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
deb="$out/vellomar_${version}_${arch}.deb"
log="$out/vellomar_${version}_${arch}.build"

# The paths the package holds, without the leading dot: folders end in a slash.
package_paths() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's/^\.//' | grep -v '^/$'; }

test_build() {
  rm -rf "$out"
  mkdir -p "$out/vellomar-$version"
  # The files git knows of, as they are in the working tree (a change not yet committed is built too); outside a
  # git checkout (a copy of its files), every file but the build folders.
  if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$out/vellomar-$version")
  else
    tar -C "$source_dir" --exclude='./build*' --exclude=./dist -cf - . | tar -C "$out/vellomar-$version" -xf -
  fi || { fail "cannot copy the checkout's files"; return; }
  # The cache is named outright: debhelper gives the build a HOME of its own, where ccache would start afresh.
  if command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$out/vellomar-$version" CCACHE_NOHASHDIR=1
    export CCACHE_DIR="${CCACHE_DIR:-$(ccache -k cache_dir)}"
  fi
  # The options head the log, as a build daemon's log has them: blhc looks for a compiler line that far after
  # each "Building ... object" line, further the more jobs run at once.
  local options="nocheck parallel=$(nproc)"
  if ! (echo "DEB_BUILD_OPTIONS=$options" && cd "$out/vellomar-$version" &&
    DEB_BUILD_OPTIONS=$options dpkg-buildpackage -us -uc) >"$log" 2>&1; then
    fail "dpkg-buildpackage: $(tail -n 30 "$log")"
    return
  fi
  [ -f "$deb" ] || { fail "dpkg-buildpackage made no $(basename "$deb"): $(cd "$out" && ls)"; return; }

  field() { dpkg-deb -f "$deb" "$1"; }
  local name expected
  for name in Package:vellomar "Version:$version" "Architecture:$arch" Section:x11 Priority:optional \
    "Suggests:xscreensaver | xsecurelock | mate-screensaver | xfce4-screensaver"; do
    expected=${name#*:}
    [ "$(field "${name%%:*}")" = "$expected" ] || fail "${name%%:*} is '$(field "${name%%:*}")', not '$expected'"
  done
  # Depends is read off the program: the C library, the toolkit and xcb, with versions.
  for name in 'libc6 (>= ' 'libqt6gui6 (>= ' 'libqt6widgets6 (>= ' 'libxcb1'; do
    field Depends | grep -qF "$name" || fail "Depends does not name $name: $(field Depends)"
  done
  field Maintainer | grep -qE '^[^<>]+ <[^@<> ]+@[^@<> ]+>$' || fail "Maintainer is '$(field Maintainer)'"
  local summary
  summary=$(field Description | head -n 1)
  [ -n "$summary" ] && [ "${#summary}" -lt 80 ] || fail "the short description is '$summary'"
  [ "$(field Description | wc -l)" -ge 5 ] || fail "the long description is missing or short"

  local path
  package_paths "$deb" >"$work/paths"
  for path in /usr/bin/vellomar /usr/libexec/xscreensaver/vellomar /usr/share/xscreensaver/config/vellomar.xml \
    /usr/share/man/man6/vellomar.6.gz /usr/share/applications/vellomar.desktop \
    /usr/share/applications/screensavers/vellomar.desktop \
    /usr/share/metainfo/net.orlenk.vellomar.metainfo.xml \
    /usr/share/icons/hicolor/32x32/apps/vellomar.png /usr/share/icons/hicolor/256x256/apps/vellomar.png \
    /usr/share/doc/vellomar/copyright /usr/share/doc/vellomar/changelog.gz; do
    grep -qxF "$path" "$work/paths" || fail "the package has no $path"
  done
  grep -v '^/usr/' "$work/paths" && fail "the package holds files outside /usr"
  dpkg-deb -c "$deb" | awk '{print $2}' | grep -vx 'root/root' && fail "the package holds files not owned by root"
  # The programs are stripped: no symbol table, no debugging sections.
  dpkg-deb -x "$deb" "$work/root"
  for path in usr/bin/vellomar usr/libexec/xscreensaver/vellomar; do
    readelf -S "$work/root/$path" | grep -qE '\.symtab|\.debug_' && fail "$path is not stripped"
  done
  # The copyright file names the licence by Debian's name and carries the repository's text of it.
  local copyright=$work/root/usr/share/doc/vellomar/copyright
  grep -qx 'License: Expat' "$copyright" || fail "the copyright file does not name the Expat licence"
  sed -n '/^Permission/,$p' "$source_dir/LICENSE" | tr -s ' \n' ' ' >"$work/licence.txt"
  sed -n '/^ Permission/,$p' "$copyright" | sed 's/^ \.$//; s/^ //' | tr -s ' \n' ' ' >"$work/copied.txt"
  cmp -s "$work/licence.txt" "$work/copied.txt" || fail "the copyright file's licence text is not LICENSE's"
  # The changelog, as the package's and the program's: the latest entry is this version.
  [ "$(gzip -dc "$work/root/usr/share/doc/vellomar/changelog.gz" | head -n 1 | cut -d' ' -f2)" = "($version)" ] ||
    fail "the installed changelog is not this version's"
  "$work/root/usr/bin/vellomar" --version | grep -qx "vellomar $version" ||
    fail "the packaged program is not version $version: $("$work/root/usr/bin/vellomar" --version)"
}

test_lint() {
  local changes="$out/vellomar_${version}_${arch}.changes"
  [ -f "$changes" ] || { fail "no package to check: $changes"; return; }
  command -v lintian >/dev/null || { fail "lintian is not installed (bash .ci/deps installs it)"; return; }
  command -v blhc >/dev/null || { fail "blhc is not installed (bash .ci/deps installs it)"; return; }
  # (With --show-overrides, lintian would fail on the overridden warnings too.)
  lintian --pedantic --display-info --fail-on error "$changes" >"$work/lintian" 2>&1 ||
    fail "lintian: $(cat "$work/lintian")"
  sh "$source_dir/tests/lintian_findings.sh" "$work/lintian" || fail "lintian has tags on the packages"
  # blhc reads the compiler and linker lines of the build log: every one carries the hardening flags, bindnow
  # included. PIE is GCC's own default on Debian, so no line needs -fPIE or -pie (blhc's --pie).
  blhc --bindnow "$log" >"$work/blhc" 2>&1 || fail "blhc: $(cat "$work/blhc")"
  grep -q 'g++.* -c .*platform/linux/main.cpp' "$log" || fail "the build log does not show the compiler lines"
}
# dpkg, waiting for another package tool to let go of the package database.
dpkg_waiting() {
  local tries=0
  until dpkg "$@" >"$work/dpkg.log" 2>&1; do
    if grep -q 'lock' "$work/dpkg.log" && [ $((tries += 1)) -lt 60 ]; then
      sleep 1
    else
      cat "$work/dpkg.log"
      return 1
    fi
  done
}
# apt-get install of a package file over the earlier version: its dependencies are all installed already, so
# it only upgrades.
apt_upgrade() {
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=60 "$1" \
    >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; return 1; }
  grep -q '^1 upgraded, 0 newly installed, 0 to remove' "$work/apt.log" || { cat "$work/apt.log"; return 1; }
}
package_state() { dpkg-query -W -f='${Version} ${db:Status-Abbrev}' vellomar 2>/dev/null; }
installed() { [ -n "$(package_state)" ] && [ "$(package_state | cut -d' ' -f2)" != un ]; }

# The saver as a user sees it, in a window on an X server of the test's own; its pid is in $saver.
start_saver() {
  start_xvfb 24
  "$1" --window --seed 3 --settings "$work/none.conf" >"$work/saver.out" 2>"$work/saver.err" &
  saver=$!
  started+=("$saver")
  wait_until 10000 eval '[ -n "$(xdotool search --onlyvisible --name "^Vellomar$" 2>/dev/null)" ]' ||
    fail "the installed saver opened no window: $(cat "$work/saver.err")"
}
saver_window() { xdotool search --onlyvisible --name '^Vellomar$' 2>/dev/null | head -n 1; }

test_install() {
  if [ "$(id -u)" != 0 ]; then
    echo "SKIP: installing a package needs root"
    exit 77
  fi
  [ -f "$deb" ] || { fail "no package to install: $deb"; return; }
  # One run at a time on this machine, whichever build folder it comes from.
  exec {lock}>/run/lock/vellomar-package-test.lock
  flock -w 300 "$lock" || { fail "another run of this test holds the lock"; return; }
  if installed; then
    echo "SKIP: vellomar $(package_state) is installed on this machine; remove it (dpkg -r vellomar) to run this test"
    exit 77
  fi
  local path
  package_paths "$deb" >"$work/paths"
  while read -r path; do
    if [ "${path%/}" = "$path" ] && { [ -e "$path" ] || [ -L "$path" ]; }; then
      echo "SKIP: $path exists outside any package (installed by hand?); remove it to run this test"
      exit 77
    fi
  done <"$work/paths"
  # From here on the package never outlives the test, also when the test runs out of time: the clean-up runs
  # on SIGTERM, well before CTest's own limit would kill it outright.
  at_exit+=('installed && dpkg_waiting --purge vellomar')
  (exec >/dev/null 2>&1 && sleep 150 && kill -TERM $$) &
  started+=("$!")

  # An earlier version: the same files under a lower version number.
  dpkg-deb -R "$deb" "$work/earlier"
  sed -i 's/^Version: .*/Version: 0.9.0/' "$work/earlier/DEBIAN/control"
  dpkg-deb --root-owner-group -Zgzip -b "$work/earlier" "$work/vellomar_0.9.0_$arch.deb" >/dev/null ||
    { fail "cannot make the earlier package"; return; }
  dpkg_waiting -i "$work/vellomar_0.9.0_$arch.deb" || { fail "the earlier version does not install"; return; }
  [ "$(package_state)" = "0.9.0 ii " ] || fail "after installing the earlier version: $(package_state)"

  # The saver runs from the earlier version through the upgrade, the removal and the purge.
  start_saver /usr/bin/vellomar
  apt_upgrade "$deb" || { fail "apt-get install does not upgrade the earlier version alone"; return; }
  [ "$(package_state)" = "$version ii " ] || fail "after the upgrade: $(package_state)"
  [ -z "$(dpkg --audit 2>&1)" ] || fail "dpkg --audit after the upgrade: $(dpkg --audit 2>&1)"
  [ -z "$(dpkg --verify vellomar 2>&1)" ] || fail "files differ from the package after the upgrade: $(dpkg --verify vellomar 2>&1)"

  # The installed program, its manual page and what XScreenSaver finds.
  /usr/bin/vellomar --headless --turns 3 >"$work/headless" 2>&1 || fail "vellomar --headless --turns 3: $(cat "$work/headless")"
  grep -q '^turns 3 ' "$work/headless" || fail "vellomar --headless printed no summary: $(cat "$work/headless")"
  [ "$(man -w vellomar 2>&1)" = /usr/share/man/man6/vellomar.6.gz ] || fail "man -w vellomar: $(man -w vellomar 2>&1)"
  MANWIDTH=80 man -P cat vellomar 2>/dev/null | grep -q 'XSCREENSAVER_WINDOW' || fail "man vellomar shows no page"
  [ -x /usr/libexec/xscreensaver/vellomar ] || fail "the hack is not in /usr/libexec/xscreensaver"
  /usr/libexec/xscreensaver/vellomar --version | grep -qx "vellomar $version" || fail "the hack does not run"
  grep -q '<command arg="--root"/>' /usr/share/xscreensaver/config/vellomar.xml ||
    fail "no option file in /usr/share/xscreensaver/config"
  # The package's own tests, as autopkgtest runs them on the installed package.
  local name
  for name in $(sed -n 's/^Tests: //p' "$source_dir/debian/tests/control"); do
    mkdir -p "$work/autopkgtest-$name"
    AUTOPKGTEST_TMP="$work/autopkgtest-$name" timeout 60 sh "$source_dir/debian/tests/$name" >"$work/autopkgtest.log" 2>&1 ||
      fail "debian/tests/$name: $(tail -n 20 "$work/autopkgtest.log")"
  done
  dpkg -L vellomar | grep -vx '/\.' | sort >"$work/listed"
  sort "$work/paths" | sed 's|/$||' | diff - "$work/listed" >/dev/null || fail "dpkg -L differs from the package's files"

  dpkg_waiting -r vellomar || fail "dpkg -r vellomar"
  installed && [ "$(package_state | cut -d' ' -f2)" != rc ] && fail "after dpkg -r: $(package_state)"
  dpkg_waiting --purge vellomar || fail "dpkg --purge vellomar"
  installed && fail "after dpkg --purge: $(package_state)"
  # None of its files is left, and of its folders only those other packages hold.
  local folders=()
  while read -r path; do
    if [ "${path%/}" = "$path" ]; then
      { [ -e "$path" ] || [ -L "$path" ]; } && fail "$path is left after the purge"
    elif [ -d "$path" ]; then
      folders+=("${path%/}")
    fi
  done <"$work/paths"
  dpkg-query -S "${folders[@]}" 2>&1 >/dev/null | grep . && fail "folders no package holds are left after the purge"
  man -w vellomar >/dev/null 2>&1 && fail "man still finds vellomar after the purge"

  # The saver that ran all along still draws and still obeys its keys.
  running "$saver" || { fail "the running saver ended when the package was upgraded or removed: $(cat "$work/saver.err")"; return; }
  local id
  id=$(saver_window)
  wait_until 30000 eval '"$probe" look "$id" | grep -q "blackrows=0 blackcolumns=0"' ||
    fail "the saver's window is not drawn after the removal: $("$probe" look "$id" 2>&1)"
  timeout 5 xdotool windowfocus --sync "$id" || fail "the saver's window cannot take the focus"
  xdotool key Escape
  wait_until 30000 gone "$saver" || fail "the saver did not close on Esc after the removal"
  status_of "$saver" || fail "the saver ended with status $? after the removal"
  [ ! -s "$work/saver.err" ] || fail "the saver wrote to standard error: $(head -c 600 "$work/saver.err")"
}

case "$group" in
  build | lint | install) "test_$group" ;;
  *) echo "unknown group '$group'"; exit 2 ;;
esac
finish "$group"
