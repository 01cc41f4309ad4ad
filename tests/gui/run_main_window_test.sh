#!/usr/bin/env bash
# Runs the window test under Wine on an X display of its own:
#   run_main_window_test.sh TEST_EXE PAGLOOM_EXE ARTIFACT_FOLDER
#
# Starts Xvfb and runs the test program with scripts/wine_env.sh (in the
# prefix of the run, WINEPREFIX, or else the checkout's own) in a 1280x800
# virtual desktop of its own, which the programs it starts share. While it
# runs, answers what it asks through its signal folder:
#   NAME.shot    a screenshot, ARTIFACT_FOLDER/NAME.png (and NAME-framed.png,
#                cut to the geometry the request holds), then NAME.done
#   icons.query  icons.answer: the icon sizes of _NET_WM_ICON on the X window
#                named "pagloom" (Wine does not pass WM_GETICON between
#                processes)
# Exit code: the test program's.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
test_exe="$(realpath "$1")"
pagloom_exe="$(realpath "$2")"
artifacts="$3"
mkdir -p "$artifacts"
artifacts="$(realpath "$artifacts")"

for tool in Xvfb wine import convert xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done

run_dir="$(mktemp -d "${TMPDIR:-/tmp}/pagloom-gui.XXXXXX")"
signals="$run_dir/signals"
mkdir -p "$signals"
xvfb_pid=""

cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$run_dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE

windows_path() { local p="${1//\//\\}"; printf 'Z:%s' "$p"; }

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$run_dir/display" \
    >"$run_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 500); do
    [ -s "$run_dir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$run_dir/xvfb.log" >&2; exit 1; }
    sleep 0.02
done
[ -s "$run_dir/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(tr -d '\n' <"$run_dir/display")"
export DISPLAY

# A virtual desktop for the test program only (the processes it starts
# inherit it): every window is drawn with its frame, and closing a window does
# not wait for a window manager that Xvfb does not have.
test_name="$(basename "$test_exe")"
cat >"$run_dir/desktop.reg" <<EOF
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\$test_name\\Explorer]
"Desktop"="pagloom-gui"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]
"pagloom-gui"="1280x800"
EOF
"$root/scripts/wine_env.sh" run regedit /S "$(windows_path "$run_dir/desktop.reg")" \
    >/dev/null 2>&1 </dev/null

answer_signals() {
    local request name crop window
    for request in "$signals"/*.shot; do
        [ -e "$request" ] || continue
        name="$(basename "$request" .shot)"
        crop="$(cat "$request")"
        rm -f "$request"
        import -window root "$artifacts/$name.png" || true
        if [ -n "$crop" ]; then
            convert "$artifacts/$name.png" -crop "$crop" +repage "$artifacts/$name-framed.png" || true
        fi
        : >"$signals/$name.done"
    done
    if [ -e "$signals/icons.query" ]; then
        rm -f "$signals/icons.query"
        window="$(xwininfo -root -tree | awk '/"pagloom": \("pagloom.exe"/ { print $1; exit }')"
        if [ -n "$window" ]; then
            xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' \
                >"$signals/icons.part" || true
        else
            echo "no X window named pagloom" >"$signals/icons.part"
        fi
        mv "$signals/icons.part" "$signals/icons.answer"
    fi
}

start=$(date +%s%3N)
"$root/scripts/wine_env.sh" run "$test_exe" "$(windows_path "$pagloom_exe")" \
    "$(windows_path "$signals")" >"$run_dir/test.out" 2>"$run_dir/test.err" </dev/null &
test_pid=$!
while kill -0 "$test_pid" 2>/dev/null; do
    answer_signals
    sleep 0.02
done
status=0
wait "$test_pid" || status=$?
cat "$run_dir/test.out"
if [ "$status" -ne 0 ]; then
    echo "--- Wine's standard error (last lines) ---"
    tail -n 40 "$run_dir/test.err"
fi
echo "window test: exit code $status, $(( $(date +%s%3N) - start )) ms"
exit "$status"
