#!/usr/bin/env bash
# The layers point down only: the maths library includes nothing of the program; the simulation (core, wall, body, climbing) includes nothing of the settings
# store, the drawing, the shell or any toolkit and never branches on the platform; the drawing includes nothing
# of the shell; core includes nothing but itself; the Win32 layer uses nothing of Qt.
set -u
cd "$1"
failures=0
# folder, then the pattern its includes must not match
rules=(
  'maths|#include +["<](core|wall|body|climbing|settings|render|shell|platform|resources)/|#include +<Q'
  'core|#include +["<](wall|body|climbing|settings|render|shell|platform|resources)/|#include +<Q'
  'wall|#include +["<](body|climbing|settings|render|shell|platform|resources)/|#include +<Q'
  'body|#include +["<](wall|climbing|settings|render|shell|platform|resources)/|#include +<Q'
  'climbing|#include +["<](settings|render|shell|platform|resources)/|#include +<Q'
  'settings|#include +["<](wall|body|climbing|render|shell|platform)/'
  'render|#include +["<](shell|platform|settings)/'
  'platform/win32|#include +["<](settings|resources)/|#include +<Q'
)
for rule in "${rules[@]}"; do
  folder=${rule%%|*}
  hits=$(grep -rnE "${rule#*|}" "$folder" --include='*.h' --include='*.cpp')
  if [ -n "$hits" ]; then
    echo "FAIL: $folder reaches a layer above it:"
    echo "$hits"
    failures=$((failures + 1))
  fi
done
platform=$(grep -rnE '^#if(def|ndef)? .*(_WIN32|__linux__|__APPLE__|Q_OS_)' maths core wall body climbing --include='*.h' --include='*.cpp')
if [ -n "$platform" ]; then
  echo "FAIL: the simulation branches on the platform:"
  echo "$platform"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "the layers point down only"
exit "$failures"
