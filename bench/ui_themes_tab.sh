#!/usr/bin/env bash
# The Customize page in the engine users get (WebKitGTK's MiniBrowser on a
# private X display, painted as bench/ui_webkit.sh says): the Themes tab
# built with 200 saved themes, and a colour put on until the window shows
# it, with the frames after that whole-window switch. Uses the mock build
# (no back end); prints figures (UI_BENCH_BEFORE=<revision> beside that
# revision's).
#   bench/ui_themes_tab.sh
set -euo pipefail
source "$(dirname "$0")/ui_webkit.sh"
ui_bench_themes_tab
ui_bench_table
