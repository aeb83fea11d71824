# Sourced by the scripts that keep something in the CI cache ($PLUMADRIFT_CI_CACHE,
# /var/cache/plumadrift-ci by default): a lock per kept thing, a removal that never leaves the
# cache's own file system, and the Debian mirror that the machine's apt uses.
# shellcheck shell=bash

cache_root=${PLUMADRIFT_CI_CACHE:-/var/cache/plumadrift-ci}

# What runs the steps that need root when the script does not run as root.
cache_sudo=()
if [[ $(id -u) != 0 ]]; then
  cache_sudo=(sudo)
fi

# Takes an exclusive lock on $cache_root/NAME.lock for the rest of the script, on a file
# descriptor of its own, waiting (with a message) while another run holds it. The lock goes
# with the last process holding the descriptor, so the script must not leave a process behind
# that inherited it.
cache_lock() {
  local file=$cache_root/$1.lock fd
  if [[ ! -e "$file" ]]; then
    "${cache_sudo[@]}" mkdir -p "$cache_root"
    "${cache_sudo[@]}" touch "$file"
  fi
  # flock needs no write access: a lock file made by root locks for everyone.
  exec {fd}<"$file"
  if ! flock --exclusive --nonblock "$fd"; then
    echo "${0##*/}: waiting for another run, which holds $file" >&2
    flock --exclusive "$fd"
  fi
}

# Lists the mount points at or below a folder, deepest first.
mounts_below() {
  awk -v root="$1" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}

# Removes a folder that may be a half-made system, refusing while anything is mounted at or
# below it: the removal must never descend into the host's /dev, /proc or /sys.
remove_tree() {
  local folder=$1
  [[ -e "$folder" ]] || return 0
  if [[ -n "$(mounts_below "$folder")" ]]; then
    echo "${0##*/}: refusing to remove $folder: something is still mounted below it:" \
      "$(mounts_below "$folder" | tr '\n' ' ')" >&2
    exit 1
  fi
  "${cache_sudo[@]}" rm -rf --one-file-system "$folder"
}

# The Debian mirror of the machine's own apt sources: deb822 files first, then the one-line
# sources.list; the first URI of the main archive (not the security one).
mirror_uri() {
  local uri
  uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
    sed -n 's/^URIs:[[:space:]]*//p' | tr ' ' '\n' | grep -v -e '-security' -e '^$' | head -n1 || true)
  if [[ -z "$uri" ]]; then
    uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; exit } }' |
      grep -v -e '-security' | head -n1 || true)
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}
