#!/bin/sh
# Prints the tags in lintian's output (a file) that count against the package; status 0 when there are none.
# Every tag of every level counts; an override in debian/ says why a tag must stay. A newer lintian than Debian 12's
# knows a newer policy than debian/control names, and no longer words its spelling hint on the picture bytes in
# the program as the override does: those alone may stay.
# Usage: lintian_findings.sh LINTIAN_OUTPUT
! grep -E '^[EWIPX]: ' "$1" | grep -v -e ': out-of-date-standards-version ' \
  -e ': mismatched-override spelling-error-in-binary AlOw Allow '
