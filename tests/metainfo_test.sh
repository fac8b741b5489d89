#!/usr/bin/env bash
# The AppStream metainfo as software centres read it: appstreamcli finds nothing to say of it, even pedantically,
# its latest release is the changelog's latest entry, its screenshots are the pictures in resources/screenshots/
# at their sizes, and the desktop entry it launches is the one installed beside it.
# Usage: metainfo_test.sh SOURCE_DIR
set -u
source_dir="$1"
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"
metainfo="$source_dir/resources/net.orlenk.vellomar.metainfo.xml"

if ! command -v appstreamcli >/dev/null; then
  echo "SKIP: appstreamcli is not installed (Debian: appstream)"
  exit 77
fi
appstreamcli validate --pedantic --no-net "$metainfo" >"$work/validate" 2>&1 || fail "appstreamcli: $(cat "$work/validate")"
# Hints of every level, pedantic ones too, count: appstreamcli passes a file that has only those. One is
# expected: AppStream before 1.0 (Debian 12's) does not know the <developer> block that 1.0 asks for instead of
# <developer_name>.
old_appstream=""
appstreamcli --version | grep -qE 'version: 0\.' && old_appstream='unknown-tag developer$'
grep -E '^[EWIP]: ' "$work/validate" | grep -vE "${old_appstream:-^\$}" && fail "appstreamcli has hints on the metainfo"

# xmllint --xpath prints the values of a query one a line.
query() { xmllint --xpath "$1" "$metainfo" 2>/dev/null | sed 's/^ *//'; }
changelog="$source_dir/debian/changelog"
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
date=$(date -u -d "$(dpkg-parsechangelog -l "$changelog" -S Date)" +%F)
latest="$(query 'string(//releases/release[1]/@version)') $(query 'string(//releases/release[1]/@date)')"
[ "$latest" = "$version $date" ] || fail "the latest release is '$latest', the changelog's '$version $date'"

[ "$(query 'string(//id)')" = net.orlenk.vellomar ] || fail "the component id is '$(query 'string(//id)')'"
[ "$(query 'string(//provides/binary)')" = vellomar ] || fail "it does not provide the program vellomar"
desktop=$(query 'string(//launchable[@type="desktop-id"])')
[ -f "$source_dir/resources/$desktop" ] || fail "it launches '$desktop', which resources/ does not have"

# Each screenshot is a picture of resources/screenshots/ under its name, with its width and height; each
# picture there is shown.
homepage=$(query 'string(//url[@type="homepage"])')
count=$(query 'count(//screenshot/image)')
[ "$count" -ge 1 ] || fail "no screenshots"
for ((i = 1; i <= count; i++)); do
  url=$(query "string((//screenshot/image)[$i])")
  size="$(query "string((//screenshot/image)[$i]/@width)")x$(query "string((//screenshot/image)[$i]/@height)")"
  picture="$source_dir/resources/screenshots/$(basename "$url")"
  [[ "$url" == "${homepage%/}/screenshots/"* ]] || fail "screenshot $url is not under the homepage $homepage"
  if [ ! -f "$picture" ]; then
    fail "screenshot $url is not a picture of resources/screenshots/"
  elif [ "$(identify -format '%wx%h' "$picture")" != "$size" ]; then
    fail "screenshot $url is $(identify -format '%wx%h' "$picture"), the metainfo says $size"
  fi
done
for picture in "$source_dir"/resources/screenshots/*.png; do
  grep -q "/screenshots/$(basename "$picture")<" "$metainfo" || fail "$(basename "$picture") is not shown"
done
finish metainfo
