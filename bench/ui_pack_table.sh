#!/usr/bin/env bash
# The Sound packs page with 500 packs in the engine users get (WebKitGTK's
# MiniBrowser on a private X display, painted as bench/ui_webkit.sh says):
# from the dock's click to the frame that shows the rows, each filter
# keystroke to the end of its layout, the table scrolled top to bottom, the
# covers fetched, and the web process's memory with the page showing 500
# packs over the same page with 15. Uses the mock build (no back end);
# prints figures (UI_BENCH_BEFORE=<revision> beside that revision's).
#   bench/ui_pack_table.sh
set -euo pipefail
source "$(dirname "$0")/ui_webkit.sh"
ui_bench_pack_table
ui_bench_table
