# The chroots CI works in, for the scripts beside this one (sourced, not run): stages with their durations, mounts,
# the processes started in a chroot, and a clean-up on every exit, an interrupt included, that ends each of those
# processes and unmounts everything. The script sets label (the start of its messages) and, while it works on a
# chroot, target (its folder).
label=${label:-chroot}
target=""

# One line per stage, with its duration; a stage that fails says so once, on exit.
stage=""
stage_start=$SECONDS
begin() {
  stage=$1
  stage_start=$SECONDS
}
end() {
  echo "$label: $stage: done in $((SECONDS - stage_start)) s"
  stage=""
}

# The chroot being worked on (the temporary folder while it is made), and what was mounted in it, in order.
target=""
mounts=()

mount_in() {
  local where=$1
  shift
  mkdir -p "$where"
  mount "$@" "$where"
  mounts+=("$where")
}
# A bind mount that passes no mount or unmount back to where it comes from.
bind_in() {
  mount_in "$2" --bind "$1"
  mount --make-rslave "$2"
}

mount_system() {
  mount_in "$target/proc" -t proc proc
  mount_in "$target/sys" -t sysfs sysfs
  bind_in /dev "$target/dev"
  bind_in /dev/pts "$target/dev/pts"
  mount_in "$target/dev/shm" -t tmpfs -o mode=1777,nosuid,nodev tmpfs
  mount_in "$target/tmp" -t tmpfs -o mode=1777,nosuid,nodev tmpfs
  mount_in "$target/run" -t tmpfs -o mode=755,nosuid,nodev tmpfs
  mkdir -m 1777 "$target/run/lock"
}

# Mount points under a folder, deepest first, as /proc/mounts names them.
mounts_under() {
  local dir
  dir=$(realpath -m "$1")
  awk -v dir="$dir" '$2 == dir || index($2, dir "/") == 1 { print $2 }' /proc/mounts | sort -r
}

# The processes whose root is in the chroot.
chroot_processes() {
  local link pid dir
  dir=$(realpath -m "$1")
  for link in /proc/[0-9]*/root; do
    pid=${link#/proc/}
    pid=${pid%/root}
    [ "$pid" = $$ ] && continue
    case "$(readlink "$link" 2>/dev/null)" in
    "$dir" | "$dir"/*) echo "$pid" ;;
    esac
  done
}

# The command running in the background (see run), and every process under it: outside the chroot too
# (debootstrap and its downloads).
child=""
tree_of() {
  local under
  [ -d "/proc/$1" ] || return 0
  echo "$1"
  for under in $(pgrep -P "$1" 2>/dev/null); do tree_of "$under"; done
}

end_processes() {
  local pids tries
  for signal in TERM KILL; do
    for ((tries = 0; tries < 50; tries++)); do
      pids=$( (
        [ -z "$child" ] || tree_of "$child"
        [ -z "$target" ] || chroot_processes "$target"
      ) | sort -u)
      [ -z "$pids" ] && return 0
      # shellcheck disable=SC2086
      kill -"$signal" $pids 2>/dev/null || true
      [ "$signal" = TERM ] && [ "$tries" -ge 10 ] && break
      sleep 0.2
    done
  done
  echo "$label: processes still running in the chroot: $pids" >&2
  return 1
}

unmount_all() {
  local i left
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -R "${mounts[i]}" || true
  done
  mounts=()
  # What debootstrap mounted and left behind when it was cut short.
  [ -n "$target" ] || return 0
  for left in $(mounts_under "$target"); do umount -R "$left" 2>/dev/null || true; done
  left=$(mounts_under "$target")
  if [ -n "$left" ]; then
    echo "$label: still mounted: $left" >&2
    return 1
  fi
}

cleanup() {
  local status=$? clean=0
  trap - EXIT INT TERM
  [ -n "$stage" ] && echo "$label: $stage: FAILED (status $status) after $((SECONDS - stage_start)) s"
  local mounted=${#mounts[@]}
  end_processes || clean=1
  unmount_all || clean=1
  if [ "$clean" -ne 0 ]; then
    status=1
  elif [ "$mounted" -gt 0 ]; then
    echo "$label: clean-up: nothing left running in the chroot, $mounted mounts undone"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Runs a command in the background and waits for it, so that a signal to this script is handled at once.
run() {
  local status=0
  "$@" </dev/null &
  child=$!
  wait "$child" || status=$?
  child=""
  return "$status"
}

# A command in the chroot with a clean environment.
in_chroot() {
  run chroot "$target" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive CI="${CI:-}" "$@"
}

# Removes a folder that may be a chroot, never reaching through a mount into the host.
remove_tree() {
  [ -e "$1" ] || return 0
  if [ -n "$(mounts_under "$1")" ]; then
    echo "$label: $1 still has mounts; not removed" >&2
    return 1
  fi
  rm -rf --one-file-system "$1"
}

# What every new chroot here gets before its packages: packages start no services, localhost has a name, and dpkg
# need not sync every file it unpacks (a half-made chroot is never used).
settle_new_chroot() {
  printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
  chmod 755 "$target/usr/sbin/policy-rc.d"
  printf '127.0.0.1 localhost\n::1 localhost ip6-localhost ip6-loopback\n' >"$target/etc/hosts"
  echo force-unsafe-io >"$target/etc/dpkg/dpkg.cfg.d/unsafe-io"
}

# Takes this machine's lock on one cached chroot (its name), held until the script ends: the chroots are shared
# between runs.
lock_cache() {
  mkdir -p "$cache"
  exec 8>"$cache/$1.lock"
  flock 8
}

# copy_checkout CHECKOUT FOLDER: the checkout's tracked files, as they are in the working tree, into FOLDER.
copy_checkout() {
  git -C "$1" ls-files -z | tar -C "$1" --null -T - --ignore-failed-read -cf - | tar -C "$2" -xf -
}
