#!/usr/bin/env bash
# The layers point down only. The simulation (maths, core, wall, body, climbing), the drawing (render) and the
# runner include nothing of a layer above them, no toolkit and no system header, and never branch on the
# platform; only platform/ includes platform/, and no front end includes another; the Linux and Windows front ends
# include nothing of the null platform, whose files in memory the browser's uses; the null platform includes no
# front end, no toolkit and no system header.
# The drawing never changes the World it draws.
set -u
cd "$1"
failures=0
system='#include +<(Q|windows\.h|unistd\.h|fcntl\.h|sys/|xcb/|wayland)'
# folder, then the pattern its includes must not match
rules=(
  "maths|#include +[\"<](core|wall|body|climbing|render|runner|platform|resources)/|$system"
  "core|#include +[\"<](wall|body|climbing|render|runner|platform|resources)/|$system"
  "wall|#include +[\"<](body|climbing|render|runner|platform|resources)/|$system"
  "body|#include +[\"<](wall|climbing|render|runner|platform|resources)/|$system"
  "climbing|#include +[\"<](render|runner|platform|resources)/|$system"
  "render|#include +[\"<](runner|platform)/|$system"
  "runner|#include +[\"<]platform/|$system"
  'platform/linux|#include +["<]platform/(win32|null|web)/'
  'platform/win32|#include +["<]platform/(linux|null|web)/|#include +<Q'
  'platform/web|#include +["<]platform/(linux|win32)/|#include +<(Q|windows\.h|xcb/|wayland)'
  "platform/null|#include +[\"<](platform/(linux|win32|web)|resources)/|$system"
)
for rule in "${rules[@]}"; do
  folder=${rule%%|*}
  hits=$(grep -rnE "${rule#*|}" "$folder" --include='*.h' --include='*.cpp')
  if [ -n "$hits" ]; then
    echo "FAIL: $folder reaches a layer above it or the system:"
    echo "$hits"
    failures=$((failures + 1))
  fi
done
outside=$(grep -rlE '#include +["<]platform/' --include='*.h' --include='*.cpp' . | grep -vE '^\./(platform|tests|bench|build[^/]*)/')
if [ -n "$outside" ]; then
  echo "FAIL: only the platform folders include platform/:"
  echo "$outside"
  failures=$((failures + 1))
fi
# The drawing only reads the climb: nothing in render/ takes a World it could change.
writable=$(grep -rnE '(^|[(,<])[[:space:]]*World[[:space:]]*[&*]' render --include='*.h' --include='*.cpp')
if [ -n "$writable" ]; then
  echo "FAIL: render/ takes a World it could change:"
  echo "$writable"
  failures=$((failures + 1))
fi
platform=$(grep -rnE '^#if(def|ndef)? .*(_WIN32|__linux__|__APPLE__|Q_OS_)' maths core wall body climbing render runner \
  --include='*.h' --include='*.cpp')
if [ -n "$platform" ]; then
  echo "FAIL: the shared code branches on the platform:"
  echo "$platform"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "the layers point down only"
exit "$failures"
