#!/bin/sh
# A picture of the desktop window on a drawing, under a virtual X screen:
#   tools/desktop_screenshot.sh WENDU_DESKTOP DRAWING OUT.png [--window x1,y1,x2,y2]
# Starts the window on a screen of its own size, waits until it has drawn, takes the screen with
# ImageMagick's import and ends the window.
set -e
[ $# -ge 3 ] || { echo "usage: $0 WENDU_DESKTOP DRAWING OUT.png [options]" >&2; exit 2; }
program=$1 drawing=$2 out=$3
shift 3
if [ -z "$WENDU_SCREEN" ]; then
  WENDU_SCREEN=1 exec xvfb-run -a -s "-screen 0 1200x800x24" "$0" "$program" "$drawing" "$out" "$@"
fi
registry=$(mktemp)
"$program" "$drawing" --registry "$registry" "$@" &
pid=$!
sleep "${WENDU_SCREENSHOT_WAIT:-6}"
import -window root "$out"
kill "$pid"
rm -f "$registry"
