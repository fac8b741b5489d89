#!/usr/bin/env bash
# Makes a release of the checked-out commit into dist/ (or the folder given):
#   vellomar-<version>.tar.xz           the commit's tree (git archive), under vellomar-<version>/
#   vellomar_<version>_<arch>.deb       the Debian package, built by dpkg-buildpackage from that tarball's files
#   vellomar.scr                        the Windows saver, cross-built from the same files
#   vellomar-<version>-setup.exe        its setup program (NSIS)
#   SHA256SUMS                          the checksums of the four
# The same commit gives the same bytes wherever it is checked out and whenever, in whatever time zone, locale and
# umask it is built: every date is SOURCE_DATE_EPOCH, the last commit's time unless it is set, and no build path
# reaches a file. Changes not yet committed are not released (the script says so). Needs what .ci/deps installs.
# With VELLOMAR_SIGN_PFX and VELLOMAR_SIGN_PASSWORD_FILE (and VELLOMAR_SIGN_TIMESTAMP_URL) in the environment, the
# Windows build signs the saver and the setup program as it does with those options; the signatures are dated at
# SOURCE_DATE_EPOCH too, so a rebuilder compares them once removed (osslsigncode remove-signature).
# Usage: tools/release.sh [DIST_DIR]
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
cd "$checkout"
dist=$(mkdir -p "${1:-dist}" && cd "${1:-dist}" && pwd)

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export TZ=UTC LC_ALL=C.UTF-8
umask 022
jobs=$(nproc 2>/dev/null || echo 2)
stage() { printf '==== %s (%s)\n' "$1" "$(date -u +%H:%M:%S)"; }

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
project_version=$(sed -n 's/^project(vellomar VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
if [ "$version" != "$project_version" ]; then
  echo "debian/changelog's latest entry is $version, CMakeLists.txt's version $project_version" >&2
  exit 1
fi
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  echo "note: changes not yet committed are left out: the release is commit $(git rev-parse --short HEAD)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/vellomar-$version"
tarball="vellomar-$version.tar.xz"

stage "Source tarball $tarball"
# git archive dates every entry with the commit's time and orders them as the tree does; xz on one thread
# compresses the same way every time.
git -c tar.umask=022 archive --format=tar --prefix="vellomar-$version/" HEAD | xz -9 -T1 >"$work/$tarball"
tar -xJf "$work/$tarball" -C "$work"

stage "Windows saver and setup program"
signing=()
for option in VELLOMAR_SIGN_PFX VELLOMAR_SIGN_PASSWORD_FILE VELLOMAR_SIGN_TIMESTAMP_URL; do
  value=${!option:-}
  # The build runs in a folder of its own: the files are named from where the script was started.
  [ -n "$value" ] && [ "$option" != VELLOMAR_SIGN_TIMESTAMP_URL ] && value=$(realpath "$value")
  [ -n "$value" ] && signing+=("-D$option=$value")
done
# The saver is stripped; the map keeps the build's folder out of whatever the compiler still writes.
cmake -S "$tree" -B "$work/windows" -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLOMAR_TESTS=OFF -DVELLOMAR_BENCHMARKS=OFF "${signing[@]}" \
  -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$work=." >"$work/windows.log" 2>&1 ||
  { tail -n 30 "$work/windows.log"; exit 1; }
cmake --build "$work/windows" -j"$jobs" --target vellomar installer >>"$work/windows.log" 2>&1 ||
  { tail -n 30 "$work/windows.log"; exit 1; }

stage "Debian package"
# The suites run in the checkout's CI, not here; no debugging symbols package.
arch=$(dpkg --print-architecture)
(cd "$tree" && DEB_BUILD_OPTIONS="nocheck noautodbgsym parallel=$jobs" dpkg-buildpackage -us -uc -b) \
  >"$work/deb.log" 2>&1 || { tail -n 30 "$work/deb.log"; exit 1; }

stage "Into $dist"
files=("$tarball" "vellomar_${version}_${arch}.deb" vellomar.scr "vellomar-$version-setup.exe")
rm -f "$dist/SHA256SUMS" "${files[@]/#/$dist/}"
cp "$work/$tarball" "$work/vellomar_${version}_${arch}.deb" "$dist/"
cp "$work/windows/vellomar.scr" "$work/windows/vellomar-$version-setup.exe" "$dist/"
(cd "$dist" && sha256sum "${files[@]}" >SHA256SUMS)
touch -d "@$SOURCE_DATE_EPOCH" "${files[@]/#/$dist/}" "$dist/SHA256SUMS"
cat "$dist/SHA256SUMS"
