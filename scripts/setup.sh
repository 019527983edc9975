#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing: the
# compilers of the three book targets among them, and qemu-user and wine,
# which run the aarch64 and the Windows books in the tests. (The aarch64
# curses libraries are unpacked into the build by arm64-sysroot.sh.)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
missing=()
while read -r pkg; do
  [ -z "$pkg" ] && continue
  case "$pkg" in \#*) continue ;; esac
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < "$here/packages.txt"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  apt_opts=(-o DPkg::Lock::Timeout=900 -qq)
  $sudo_cmd apt-get "${apt_opts[@]}" update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get "${apt_opts[@]}" install -y "${missing[@]}" >/dev/null
fi
