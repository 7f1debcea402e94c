#!/usr/bin/env bash
# Development check: screenshots of every route of the mock build at the
# window's size, into ui/screenshots/ (needs chromium; not part of CI).
set -euo pipefail
cd "$(dirname "$0")/.."
npx vite build --mode mock >/dev/null
port=${PORT:-4173}
node scripts/serve-dist.mjs "$port" & server=$!
trap 'kill $server' EXIT
until curl -sf "http://127.0.0.1:$port/" >/dev/null; do sleep 0.1; done
mkdir -p screenshots
shot() { # name, address
  chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=470,820 \
    --virtual-time-budget=2000 --screenshot="screenshots/$1.png" "http://127.0.0.1:$port/$2" 2>/dev/null
}
for route in "" customize soundpacks mood settings; do
  shot "${route:-home}" "$route"
done
# Dialogs and widgets in their main states (the mock build's ?demo= states).
for demo in toasts library-looking-up library-offer library-update library-failed \
    theme-opening theme-offer theme-failed theme-done; do
  shot "$demo" "?demo=$demo"
done
for demo in manage import-instructions import-steps delete-pack; do
  shot "$demo" "soundpacks?demo=$demo"
done
# The pages in their main states.
for shot_of in home-open: home-boost: wayland-notice: settings-devices:settings settings-update:settings \
    settings-update-failed:settings settings-latest:settings settings-debug:settings \
    settings-danger:settings mood-quiet:mood mood-own:mood; do
  demo=${shot_of%%:*}
  shot "$demo" "${shot_of#*:}?demo=$demo"
done
# The Customize page's tabs in their main states.
for demo in customize-themes customize-menu customize-rename customize-delete customize-sharing \
    customize-colors customize-colors-mine customize-colors-editor customize-colors-error \
    customize-logo customize-logo-on customize-background customize-background-on; do
  shot "$demo" "customize?demo=$demo"
done
ls screenshots
