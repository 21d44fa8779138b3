#!/usr/bin/env bash
# Runs the add-on's check (check_import.py) inside Blender, headless, with the add-on installed
# as a user installs it, in a private scripts folder: blender/tests/run_check.sh NIMBREL [--require]
# Without blender on the PATH the check is skipped (status 77), or fails with --require.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tool="${1:?usage: run_check.sh NIMBREL [--require]}"
require="${2:-}"
blender="${BLENDER:-blender}"
if ! command -v "$blender" >/dev/null 2>&1; then
    echo "blender is not installed: the add-on's check is skipped"
    [ "$require" = "--require" ] && exit 1
    exit 77
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-blender.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts/addons" "$work/config" "$work/check"
cp -R "$here/../nimbrel_import" "$work/scripts/addons/"
# Nothing of the user's Blender set-up is read or written.
BLENDER_USER_SCRIPTS="$work/scripts" BLENDER_USER_CONFIG="$work/config" \
    "$blender" -b --factory-startup --python-exit-code 1 --python "$here/check_import.py" -- \
    --tool "$tool" --work "$work/check" 2>&1 | grep -v '^Fra:' | grep -v '^$'
