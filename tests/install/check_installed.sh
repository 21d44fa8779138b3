#!/usr/bin/env bash
# Runs an installed tool from its prefix, away from the source and build trees: --version, a
# bake of the default project, and the editor's screenshot through the module that it finds in
# the prefix. Usage: check_installed.sh PREFIX [BUILD]: with BUILD, that build is installed into
# PREFIX first (and PREFIX removed at the end); without it PREFIX holds an installed tree.
set -eu
prefix=$1
work=$(mktemp -d)
if [ $# -ge 2 ]; then
    rm -rf "$prefix"
    cmake --install "$2" --prefix "$prefix" >/dev/null
    trap 'rm -rf "$work" "$prefix"' EXIT
else
    trap 'rm -rf "$work"' EXIT
fi
tool="$prefix/bin/nimbrel"
cd "$work"
[ -x "$tool" ] || { echo "no $tool"; exit 1; }
[ ! -e "$prefix/bin/nimbrel.p" ] || { echo "the module lies in bin/; it belongs in lib/nimbrel/"; exit 1; }
ls "$prefix"/lib*/nimbrel/nimbrel.p "$prefix"/lib/*/nimbrel/nimbrel.p 2>/dev/null | grep -q . ||
    { echo "no module under $prefix/lib"; exit 1; }
for f in share/man/man1/nimbrel.1 share/applications/nimbrel.desktop share/icons/hicolor/scalable/apps/nimbrel.svg \
         share/bash-completion/completions/nimbrel share/doc/nimbrel/README.md; do
    [ -f "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
"$tool" --version | grep -q '^nimbrel [0-9]'
"$tool" bake --stop 10 --out out --quiet
[ -s out/NBGROUP.nbm ] && [ -s out/NBGROUP.lwo ] && [ -s out/default.lws ]
"$tool" bake "$prefix/share/nimbrel/examples/sparks_and_mist.prj" --stop 5 --out ex --quiet
"$tool" edit --quiet --settings "$work/settings" --screenshot editor.png
[ "$(head -c 8 editor.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]
echo "installed: $tool baked and painted the editor from $prefix"
