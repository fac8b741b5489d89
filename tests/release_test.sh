#!/usr/bin/env bash
# tools/release.sh gives the same bytes for the same commit: it runs in two clones at different paths, in
# different time zones, locales and umasks, by two users and days apart (as root, with faketime), SOURCE_DATE_EPOCH
# unset, each build compiling everything afresh (no compiler cache), and every file of the two dist/ folders must
# be the same. Where they differ, diffoscope shows how. Also: the tarball is the commit's tree, and nothing in the
# package or the tarball is dated after the commit.
# Usage: release_test.sh SOURCE_DIR
set -u
source_dir="$1"
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"

for tool in dpkg-buildpackage makensis x86_64-w64-mingw32-g++ xz; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (bash .ci/deps installs it)"; exit 77; }
done
commit=$(git -C "$source_dir" rev-parse HEAD) || { fail "$source_dir is not a git checkout"; finish release; }
commit_time=$(git -C "$source_dir" log -1 --format=%ct)

# The second release is made as another user where this runs as root (nobody, in a clone of its own), and with
# the clock three days and five hours on where faketime is installed.
as_other=()
if [ "$(id -u)" = 0 ] && command -v runuser >/dev/null; then
  as_other=(runuser -u nobody --)
else
  echo "note: not root: both releases are made by $(id -un)"
fi
later=()
if command -v faketime >/dev/null; then
  later=(faketime -f +77h)
else
  echo "note: faketime is not installed (bash .ci/deps installs it): both releases are made at today's date"
fi

# release CLONE TZ LC_ALL UMASK [COMMAND...]: a clone of the commit and a release made in it, through COMMAND
# (another user, another time).
release() {
  local clone=$1 tz=$2 locale=$3 mask=$4
  shift 4
  git clone -q --no-hardlinks "$source_dir" "$clone" && git -C "$clone" checkout -q "$commit" || return 1
  if [ "${1:-}" = runuser ]; then chown -R nobody: "$clone" "$clone.home" || return 1; fi
  (
    unset SOURCE_DATE_EPOCH
    umask "$mask"
    cd "$clone" && "$@" env TZ="$tz" LC_ALL="$locale" CCACHE_DISABLE=1 HOME="$clone.home" bash tools/release.sh
  ) >"$clone.log" 2>&1 || { fail "tools/release.sh in $clone: $(tail -n 30 "$clone.log")"; return 1; }
}
first="$work/one/vellomar"
second="$work/two/somewhere/else/vellomar-clone"
mkdir -p "$(dirname "$first")" "$(dirname "$second")" "$first.home" "$second.home"
# The folder the test works in lets the other user through to the second clone.
chmod 755 "$work"
release "$first" UTC C.UTF-8 022 || finish release
release "$second" Pacific/Chatham POSIX 077 "${as_other[@]}" "${later[@]}" || finish release
[ ${#as_other[@]} -eq 0 ] || [ "$(stat -c %U "$second/dist/SHA256SUMS")" = nobody ] ||
  fail "the second release was not made by another user"

names=$(cd "$first/dist" && ls)
[ "$names" = "$(cd "$second/dist" && ls)" ] || fail "the two releases have different files: $names / $(ls "$second/dist")"
for name in $names; do
  if ! cmp -s "$first/dist/$name" "$second/dist/$name"; then
    fail "$name differs between the two releases"
    if command -v diffoscope >/dev/null; then
      diffoscope --text - --max-text-report-size 200000 "$first/dist/$name" "$second/dist/$name"
    fi
  fi
done
(cd "$first/dist" && sha256sum --check --quiet SHA256SUMS) || fail "SHA256SUMS does not match the files"
[ "$(wc -l <"$first/dist/SHA256SUMS")" = 4 ] || fail "SHA256SUMS does not list the four files"

# The tarball is the commit's tree, dated with the commit's time, owned by root.
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
tarball="$first/dist/vellomar-$version.tar.xz"
tar -tJf "$tarball" | grep -v '/$' | sed "s|^vellomar-$version/||" | sort >"$work/in-tarball"
git -C "$source_dir" ls-tree -r --name-only "$commit" | sort >"$work/in-commit"
diff -q "$work/in-commit" "$work/in-tarball" >/dev/null || fail "the tarball is not the commit's tree"
tar --full-time -tvJf "$tarball" | awk '{print $2}' | grep -vx 'root/root' && fail "the tarball holds files not root's"
# Nothing in the package is dated after the commit.
deb=$(ls "$first"/dist/*.deb)
dpkg-deb --fsys-tarfile "$deb" | tar --full-time -tvf - | awk '{print $4 " " $5}' | sort -u | while read -r stamp; do
  [ "$(date -u -d "$stamp UTC" +%s)" -le "$commit_time" ] || echo "$stamp"
done | grep . && fail "the package holds files dated after the commit"
# The Windows programs carry no link time.
for program in vellomar.scr "vellomar-$version-setup.exe"; do
  stamp=$(od -An -tu4 -j $(($(od -An -tu4 -j 60 -N4 "$first/dist/$program") + 8)) -N4 "$first/dist/$program" | tr -d ' ')
  [ "$stamp" -le "$commit_time" ] || fail "$program is stamped $stamp, after the commit"
done
echo "two releases took $SECONDS s"
finish release
