#!/usr/bin/env bash
# The pages in the engine users get (WebKitGTK's MiniBrowser on a private X
# display, painted as bench/ui_webkit.sh says), with the mock build (no back
# end): each route switch from the dock's click to the next frame; a 2 s drag
# of the keyboard volume slider; the log viewer with a full ring of 2,000
# lines scrolled a step every frame for 2 s, a new line every 250 ms.
# Prints figures (UI_BENCH_BEFORE=<revision> beside that revision's).
#   bench/ui_pages.sh
set -euo pipefail
source "$(dirname "$0")/ui_webkit.sh"
ui_bench_pages
ui_bench_table
