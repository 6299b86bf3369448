#!/usr/bin/env bash
# demo.exe end to end under Wine, as a user runs it: the configuration dialog answered with the
# keyboard (xdotool), the demo shown full screen, and its end by Escape or after its minute, each
# with exit code 0. Runs on an X server of its own (own_display.sh), since it searches windows by
# title and photographs the whole screen; the photographs stay in DEMO_SCREENSHOT_DIR.
# Usage: demo_end_to_end.sh <Windows build folder> die|escape|minute
# DEMO_COMMAND runs another build the same way (the Linux one, for comparing photographs).
# DEMO_RUN_DIR runs it from that folder as it is (an unpacked release package) instead of a fresh
# folder with the overlay's files linked in. DEMO_EXPECT_OVERLAY=1 (escape case) demands the debug
# overlay in the photograph, DEMO_EXPECT_OVERLAY=0 its absence.
set -euo pipefail
build=$1
case=$2
read -r -a command <<<"${DEMO_COMMAND:-wine $build/demo.exe}"
shots=${DEMO_SCREENSHOT_DIR:-$build/end-to-end}
mkdir -p "$shots"
run=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ] && alive; then
        kill "$pid" 2>/dev/null || true
    fi
    rm -rf "$run"
}
trap cleanup EXIT

fail() {
    echo "FAILED ($case): $*" >&2
    echo "--- the demo's output:" >&2
    tail -n 20 "$run/output.txt" >&2 || true
    exit 1
}

# Whether the demo still runs (an ended process stays a zombie until it is waited for).
alive() {
    ps -o stat= -p "$pid" 2>/dev/null | grep -qv Z
}

# The first window titled exactly $1 within $2 seconds (empty when none).
find_window() {
    local deadline=$((SECONDS + $2))
    while [ $SECONDS -lt "$deadline" ]; do
        local found
        found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        alive || return 0
        sleep 0.2
    done
}

press() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key --clearmodifiers "$2"
}

# Sets `code` to the exit code once the demo has ended within $1 seconds; fails the test otherwise.
# (Runs in this shell, not a subshell: only the parent can wait for the process.)
wait_exit() {
    local deadline=$((SECONDS + $1))
    while alive; do
        [ $SECONDS -lt "$deadline" ] || fail "still running after $1 s; windows shown: $(shown_windows)"
        # Without an audio device the demo says so once: a message box titled "Scene".
        dismiss_message_box
        sleep 0.2
    done
    code=0
    wait "$pid" || code=$?
    pid=
}

# Mean brightness of a photograph, 0 to 1.
brightness() {
    convert "$1" -colorspace Gray -format '%[fx:mean]' info:
}

milliseconds() {
    echo $(($(date +%s%N) / 1000000))
}

# The titles of the windows shown, each in quotes.
shown_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        printf '"%s" ' "$(xdotool getwindowname "$id" 2>/dev/null)"
    done
}

message_box() {
    xdotool search --onlyvisible --name '^Scene$' 2>/dev/null | head -n1 || true
}

# Answers the message box with one press of Return and waits for it to go, as a person would. A
# press the box does not take (it may not have the focus yet) reaches the demo window instead, so
# the box is not pressed again every few tenths of a second while it closes.
dismiss_message_box() {
    local box
    box=$(message_box)
    [ -n "$box" ] || return 0
    press "$box" Return
    local deadline=$((SECONDS + 5))
    while [ -n "$(message_box)" ] && [ $SECONDS -lt "$deadline" ]; do
        sleep 0.1
    done
}

# The share of a photograph's pixels in the overlay's violet (the scene's name, the pause state and
# the clock): the sky and the scene have no such colour.
overlay_violet() {
    convert "$1" -fx 'b > 0.7 && g < 0.5 && r < 0.7' -colorspace Gray -format '%[fx:mean]' info:
}

# Sets `first` to the time (ms) of the demo's first frame. The demo clock starts with the first frame
# presented, when the fade-in from black begins: the first photograph that is not black marks it, as
# closely as photographs can follow.
wait_first_frame() {
    first=
    while [ -z "$first" ]; do
        alive || fail "ended before its first frame"
        [ $((SECONDS - shown)) -lt 90 ] || fail "the screen stayed black"
        if [ -n "$(message_box)" ]; then
            dismiss_message_box
            continue
        fi
        # The left quarter of the screen only: a message box is centred, and after it has gone
        # its pixels stay on the screen until the demo draws over them.
        import -window root -crop 25%x100%+0+0 "$run/probe.png"
        if [ -z "$(message_box)" ] &&
            awk -v b="$(brightness "$run/probe.png")" 'BEGIN { exit !(b > 0.002) }'; then
            first=$(milliseconds)
        fi
    done
    echo "first frame seen $((SECONDS - shown)) s after the window appeared"
}

# A Wine server still running for this prefix keeps the desktop process it started, on the display
# of the program that started it (another test's display). The demo's windows would then belong to
# a desktop on another X server, and the demo dies with an X error (BadWindow) as it closes them.
# These cases run alone, so the server ends a few seconds after the last program of the test
# before: wait for it.
if [ "$(basename "${command[0]}")" = wine ]; then
    timeout 60 wineserver -w ||
        fail "the Wine server of ${WINEPREFIX:-~/.wine} still runs after 60 s: a Wine program of another test has not ended"
fi

# The demo reads the overlay's files relative to its working folder, as on Windows.
if [ -n "${DEMO_RUN_DIR:-}" ]; then
    cd "$DEMO_RUN_DIR"
else
    mkdir -p "$run/data" "$run/source"
    ln -s "$build/data/font" "$run/data/font"
    ln -s "$(cd "$(dirname "$0")/../.." && pwd)/source/HUD" "$run/source/HUD"
    cd "$run"
fi
"${command[@]}" >"$run/output.txt" 2>&1 &
pid=$!

dialog=$(find_window Configuration 60)
[ -n "$dialog" ] || fail "no configuration dialog"

case $case in
die)
    press "$dialog" Escape
    wait_exit 30
    [ "$code" = 0 ] || fail "exit code $code after Die"
    ;;
escape | minute)
    # "Demo" with the dialog's choices: the desktop's mode, full screen, vertical sync.
    press "$dialog" Return
    start=$SECONDS
    while [ -z "$(xdotool search --onlyvisible --name '^Engine$' 2>/dev/null | head -n1 || true)" ]; do
        alive || fail "ended before its window appeared"
        [ $((SECONDS - start)) -lt 60 ] || fail "no window \"Engine\""
        dismiss_message_box
        sleep 0.2
    done
    window=$(xdotool search --onlyvisible --name '^Engine$' | head -n1)
    shown=$SECONDS
    wait_first_frame
    if [ "$case" = escape ]; then
        sleep 5
        import -window root "$shots/escape-5s.png"
        if [ -n "${DEMO_EXPECT_OVERLAY:-}" ]; then
            violet=$(overlay_violet "$shots/escape-5s.png")
            expected=$([ "$DEMO_EXPECT_OVERLAY" = 1 ] && echo shown || echo absent)
            awk -v g="$violet" -v want="$DEMO_EXPECT_OVERLAY" 'BEGIN { exit !(want == 1 ? g > 0.0003 : g < 0.00003) }' ||
                fail "the overlay should be $expected at 5 s: $violet of the pixels in its violet"
            echo "overlay $expected at 5 s: $violet of the pixels in its violet"
        fi
        pressed=$(milliseconds)
        press "$window" Escape
        wait_exit 30
        [ "$code" = 0 ] || fail "exit code $code after Escape"
        echo "ended $(($(milliseconds) - pressed)) ms after Escape"
    else
        # Photographs at these seconds after the first frame seen (the demo clock may have started a
        # little earlier: it runs through the slow first frames of a software renderer).
        for at in 3 10 20 30 45; do
            while [ $(($(milliseconds) - first)) -lt $((at * 1000)) ]; do
                sleep 0.05
            done
            alive || fail "ended before $at s"
            import -window root "$shots/minute-${at}s.png"
        done
        # Then one a second until the end: the one taken three seconds before it shows the end of
        # the fade-out (the demo ends at 60 s, the fade-out is done at about 57 s).
        photos=()
        while alive; do
            [ $(($(milliseconds) - first)) -lt 120000 ] || fail "still running two minutes after its first frame"
            now=$(milliseconds)
            import -window root "$run/end-$now.png"
            photos+=("$now")
            sleep 0.8
        done
        ended=$(milliseconds)
        wait_exit 10
        [ "$code" = 0 ] || fail "exit code $code at the end of the minute"
        ran=$(((ended - first) / 1000))
        [ "$ran" -ge 50 ] || fail "ended after $ran s, before its minute"
        late=
        for at in "${photos[@]}"; do
            [ $((ended - at)) -ge 3000 ] && late=$at
        done
        [ -n "$late" ] || fail "no photograph three seconds before the end"
        cp "$run/end-$late.png" "$shots/minute-end.png"
        # The scene is seen between the fades; at the end the picture is black again.
        lit=$(brightness "$shots/minute-20s.png")
        dark=$(brightness "$shots/minute-end.png")
        awk -v lit="$lit" -v dark="$dark" 'BEGIN { exit !(lit > 0.01 && dark < lit / 2) }' ||
            fail "brightness at 20 s $lit, three seconds before the end $dark"
        echo "brightness at 20 s $lit, three seconds before the end $dark; ran $ran s after its first frame"
    fi
    ;;
*)
    fail "unknown case"
    ;;
esac
echo "demo.exe end to end ($case): passed"
