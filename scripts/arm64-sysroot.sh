#!/usr/bin/env bash
# Makes the aarch64 curses sysroot that the linux-aarch64 viewer links
# against: the arm64 curses packages unpacked into DEST (usage:
# arm64-sysroot.sh DEST). They are fetched with apt-get download and
# unpacked with dpkg-deb, not installed: installing them through multiarch
# would upgrade the host's C library. The arm64 package lists that this
# needs are fetched once, and the architecture is removed again afterwards
# when this script added it.
set -euo pipefail
dest=${1:?usage: arm64-sysroot.sh DEST}
packages=(libncurses-dev:arm64 libncursesw6:arm64 libncurses6:arm64 libtinfo6:arm64)
if [ -f "$dest/usr/lib/aarch64-linux-gnu/libncursesw.a" ]; then exit 0; fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo -n)
apt_opts=(-o DPkg::Lock::Timeout=900 -qq)
added=""
cleanup() {
  if [ -n "$added" ]; then "${sudo_cmd[@]}" dpkg --remove-architecture arm64 || true; fi
  [ -n "${work:-}" ] && rm -rf "$work"
}
work=$(mktemp -d)
trap cleanup EXIT
# apt fetches as its own user where it can write.
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$work"; fi

if ! apt-cache show libncurses-dev:arm64 >/dev/null 2>&1; then
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${sudo_cmd[@]}" dpkg --add-architecture arm64
    added=yes
  fi
  "${sudo_cmd[@]}" apt-get "${apt_opts[@]}" update
fi
(cd "$work" && apt-get "${apt_opts[@]}" download "${packages[@]}")
rm -rf "$dest.part"
mkdir -p "$dest.part"
for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$dest.part"; done
rm -rf "$dest"
mv "$dest.part" "$dest"
