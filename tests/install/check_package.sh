#!/usr/bin/env bash
# The Debian package unpacked into a scratch root (dpkg -x) runs from there: the checks of an
# installed tree, and the package names the libraries it links. Usage: check_package.sh FILE.deb
set -eu
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libfreetype6 libpng16-16 fonts-dejavu-core; do
    case "$depends" in *"$library"*) ;; *) echo "$deb: Depends lacks $library: $depends"; exit 1 ;; esac
done
bash "$(dirname "$0")/check_installed.sh" "$root/usr"
echo "package: $(basename "$deb") installs and runs from a scratch root"
