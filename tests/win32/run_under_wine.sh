#!/usr/bin/env bash
# The Windows build under wine on a private X server: the checks of the Windows forms
# (win32_checks.exe), then the editor's window through the Win32 display (win32_smoke.exe):
# its presented picture and its pixels on the screen (read with ImageMagick's import: xwd
# reads an owned window of wine's as black) equal the Linux --screenshot picture of
# the same state, a click and typed text reach a field, Alt+F4 (WM_CLOSE) ends the run with OK
# and the host's window was disabled during it and enabled after.
# Last, the module as a host loads it: nimbrel-host.exe loads nimbrel.p, its window equals the
# Linux picture, a typed name reaches the page, Close ends each of two activations with OK and
# the playback plug-in is told, the second shows what the first left (test_x11's wine test).
# Usage: tests/win32/run_under_wine.sh [NATIVE_BUILD [WIN32_BUILD]]   (after make and make win32)
# KEEP=1 keeps the work folder (pictures, logs, the wine prefix) and says where it is.
set -euo pipefail

native=${1:-build}
win32=${2:-build-win32}
for tool in Xvfb wine wineboot wineserver xdotool xwininfo import convert compare; do
    command -v "$tool" >/dev/null || { echo "run_under_wine: $tool is missing" >&2; exit 2; }
done
for file in "$native/nimbrel" "$native/test_x11" "$win32/win32_smoke.exe" "$win32/win32_checks.exe" \
    "$win32/nimbrel.p" "$win32/nimbrel-host.exe"; do
    [ -e "$file" ] || { echo "run_under_wine: $file is missing (make and make win32 first)" >&2; exit 2; }
done
native=$(cd "$native" && pwd)
win32=$(cd "$win32" && pwd)

# Every program needs only Windows' own DLLs: the C++ runtime and the threads are linked in.
objdump=i686-w64-mingw32-objdump
command -v "$objdump" >/dev/null || { echo "run_under_wine: $objdump is missing" >&2; exit 2; }
for exe in "$win32"/*.exe "$win32"/*.p; do
    [ -e "$exe" ] || continue
    foreign=$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' |
        grep -vxE '(kernel32|user32|gdi32|shell32|advapi32|ole32|msvcrt|ws2_32|comdlg32|comctl32)\.dll' || true)
    [ -z "$foreign" ] || { echo "run_under_wine: FAIL: $exe needs $foreign" >&2; exit 1; }
done
echo "ok the programs need only Windows' own DLLs"

work=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-wine.XXXXXX")
xvfb_pid=
smoke_pid=
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    [ -n "$smoke_pid" ] && kill "$smoke_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    if [ "${KEEP:-0}" = 1 ]; then echo "run_under_wine: kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "run_under_wine: FAIL: $*" >&2; exit 1; }
# A path of ours as wine's Z: drive names it.
# What the smoke program said so far (wine's C runtime ends its lines with CR LF).
said() { tr -d '\r' 2>/dev/null <"$work/smoke.out" || true; }
winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

# A display number nobody uses.
for n in $(seq 77 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
[ -n "${display:-}" ] || fail "no free X display"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
timeout 300 wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot (see $work/wineboot.log)"

echo "== the Windows forms"
"$native/nimbrel" edit --screenshot "$work/linux.png" --settings "$work/linux-settings" --quiet
mkdir -p "$work/checks" "$work/smoke-settings"
timeout 120 wine "$win32/win32_checks.exe" "$(winpath "$work/checks")" "$(winpath "$work/linux.png")" |
    tee "$work/checks.log" || fail "win32_checks"

echo "== the simulation"
# The default project at frame 90: its object file, from the same steps on both systems, has
# the same bytes.
"$native/nimbrel" bake --stop 90 --out "$work/linux-bake" --settings "$work/linux-bake-settings" --quiet
mkdir -p "$work/objects" "$work/objects-settings"
timeout 300 wine "$win32/win32_smoke.exe" --settings "$(winpath "$work/objects-settings")" \
    --objects "$(winpath "$work/objects")" --frame 90 >"$work/objects.out" 2>&1 || fail "the objects: $(cat "$work/objects.out")"
cmp "$work/linux-bake/NBGROUP.lwo" "$work/objects/NBGROUP.lwo" ||
    fail "the object file of frame 90 differs from Linux's"
echo "ok the object file of frame 90 has Linux's bytes"

echo "== the editor's window"
wine "$win32/win32_smoke.exe" --settings "$(winpath "$work/smoke-settings")" \
    --picture "$(winpath "$work/presented.png")" >"$work/smoke.out" 2>"$work/smoke.err" &
smoke_pid=$!
for _ in $(seq 600); do said | grep -q '^picture ' && break; sleep 0.2; done
said | grep -q '^picture ' || fail "the window did not show: $(said; cat "$work/smoke.err")"
read -r _ left top right bottom < <(said | grep '^window ')
read -r _ field_id fl ft fr fb field_text < <(said | grep '^field ')
sleep 1  # the first expose after mapping

same() { compare -metric AE "$1" "$2" "$3" 2>&1 >/dev/null || true; }
diff_presented=$(same "$work/linux.png" "$work/presented.png" "$work/diff-presented.png")
[ "$diff_presented" = 0 ] || fail "the presented picture differs from Linux's in $diff_presented pixels"
import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$work/screen.png"
diff_screen=$(same "$work/linux.png" "$work/screen.png" "$work/diff-screen.png")
[ "$diff_screen" = 0 ] || fail "the window on the screen differs from Linux's picture in $diff_screen pixels"
echo "ok the picture presented and the window on the screen equal the Linux screenshot"

# The item type box's list, a popup window: a click on a row shows that type's page, as the
# Linux screenshot of that page shows it; then back to the first type.
"$native/nimbrel" edit --screenshot "$work/linux-gravity.png" --page Gravity --settings "$work/linux-settings" --quiet
read -r _ tl tt tr tb < <(said | grep '^types ')
choose_type() {  # the row of the type in the list: Camera 0 ... Gravity 5 ...
    xdotool mousemove $((tr - 4)) $(((tt + tb) / 2)) click 1
    for _ in $(seq 50); do xwininfo -root -tree | grep -q '(has no name): ("win32_smoke' && break; sleep 0.1; done
    read -r list_h list_y < <(xwininfo -root -tree | grep '(has no name): ("win32_smoke' |
        sed -E 's/.* [0-9]+x([0-9]+)\+-?[0-9]+\+(-?[0-9]+) .*/\1 \2/')
    [ -n "${list_h:-}" ] || fail "the item type list did not open"
    local row_h=$(((list_h - 2) / 8))
    xdotool mousemove $(((tl + tr) / 2)) $((list_y + 1 + row_h * $1 + row_h / 2))
    sleep 0.2
    xdotool click 1
    sleep 0.8
}
choose_type 5
import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$work/screen-gravity.png"
diff_gravity=$(same "$work/linux-gravity.png" "$work/screen-gravity.png" "$work/diff-gravity.png")
[ "$diff_gravity" = 0 ] || fail "the Gravity page chosen in the list differs from Linux's in $diff_gravity pixels"
echo "ok a row chosen in the item type list shows its page as on Linux"
choose_type 0

# A click into the field, the caret to its end, two characters, then Alt+F4 as the close box.
xdotool mousemove $(((fl + fr) / 2)) $(((ft + fb) / 2)) click 1
sleep 0.3
xdotool key End
xdotool type --delay 40 "X7"
sleep 0.5
# The modal about box over the window: the window gets no keys while it shows, its owner is
# disabled, and its close box gives the input back to the window.
read -r _ al at ar ab < <(said | grep '^about ')
xdotool mousemove $(((al + ar) / 2)) $(((at + ab) / 2)) click 1
for _ in $(seq 50); do xwininfo -root -tree | grep -q '"About ' && break; sleep 0.2; done
xwininfo -root -tree | grep -q '"About ' || fail "the about box did not show"
sleep 0.5
read -r about_w about_h about_x about_y < <(xwininfo -root -tree | grep '"About ' |
    sed -E 's/.* ([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+) .*/\1 \2 \3 \4/')
import -window root -crop "${about_w}x${about_h}+${about_x}+${about_y}" +repage "$work/about.png"
colours=$(convert "$work/about.png" -format %k info:)
[ "$colours" -gt 4 ] || fail "the about box is not painted ($colours colours)"
xdotool type --delay 40 "Q"
xdotool mousemove $(((fl + fr) / 2)) $(((ft + fb) / 2)) click 1
xdotool type --delay 40 "q"
xdotool key alt+F4
for _ in $(seq 50); do xwininfo -root -tree | grep -q '"About ' || break; sleep 0.2; done
xwininfo -root -tree | grep -q '"About ' && fail "the about box's close box did not close it"
sleep 0.3
# The click on "About..." gave that button the focus: back to the field, which took no key
# while the box showed.
xdotool mousemove $(((fl + fr) / 2)) $(((ft + fb) / 2)) click 1
sleep 0.3
xdotool key End
xdotool type --delay 40 "Z"
# Shift and Control with their keys, through the clipboard: the text selected, copied and
# pasted after itself.
xdotool key shift+Home ctrl+c End ctrl+v
sleep 0.5
xdotool key alt+F4
for _ in $(seq 150); do kill -0 "$smoke_pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$smoke_pid" 2>/dev/null && fail "the close box did not end the run"
wait "$smoke_pid" || fail "win32_smoke ended with status $?"
smoke_pid=
said | grep -qx "focus-text ${field_text}X7Z${field_text}X7Z" ||
    fail "field $field_id did not get the click and the text: $(said | grep '^focus-text')"
echo "ok a click, typed text and a copy through the clipboard reached field $field_id; the modal about box kept them from it while it showed"
said | grep -qx 'result 1' || fail "the run did not end with OK: $(said | grep '^result')"
said | grep -qx 'host-window 1 1' || fail "the host's window: $(said | grep '^host-window')"
echo "ok the close box ended the run with OK; the host's window was disabled during it and enabled after"
[ -s "$work/smoke-settings/settings" ] || fail "no settings were saved"
echo "ok the settings were saved"

echo "== the module, loaded by the Windows host"
# The module exports what the host looks up, and nothing else of ours.
exports=$("$objdump" -p "$win32/nimbrel.p" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
for name in _mod_descrip FilterDllMsg ProcessDllIdle; do
    case " $exports" in *" $name "*) ;; *) fail "nimbrel.p does not export $name: $exports" ;; esac
done
[ "$(wc -w <<<"$exports")" -eq 15 ] || fail "nimbrel.p exports more or less than the descriptor, the hooks and the six constructors: $exports"
echo "ok nimbrel.p exports the descriptor, the two hooks and the edit boxes' constructors only"
NIMBREL_X11_SMOKE=1 NIMBREL_WINE_HOST="$win32" timeout 300 "$native/test_x11" --gtest_filter='*Wine*' >"$work/host.log" 2>&1 ||
    fail "the Windows host: $(grep -E 'Failure|Which is|Expected|FAILED' "$work/host.log" | head -20)"
grep -q '\[  PASSED  \] 1 test' "$work/host.log" || fail "the Windows host's test did not run: $(tail -5 "$work/host.log")"
echo "ok nimbrel-host.exe loaded nimbrel.p, showed the Linux picture, took a typed name and got OK twice"
