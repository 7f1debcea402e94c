#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run and test.
# Only what is missing is installed; apt-get update runs once, and only then.
#   scripts/install-deps.sh                  what building, running and testing need
#   scripts/install-deps.sh --package-test   also what checking the Debian package needs
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git python3
  clang-16 libclang-rt-16-dev llvm-16   # the sanitizer and fuzzer runtimes, the symbolizer
  clang-format-16   # scripts/check-format.sh
  googletest libgtest-dev libgmock-dev
  # libraries
  nlohmann-json3-dev libfmt-dev libspdlog-dev libicu-dev
  libarchive-dev zstd xz-utils bzip2
  libcurl4-openssl-dev libssl-dev libcpp-httplib-dev
  libavformat-dev libavcodec-dev libavutil-dev
  libsdl2-dev libpulse-dev libsoxr-dev libmp3lame-dev
  libx11-dev libxi-dev libxtst-dev
  libxdamage-dev libxfixes-dev   # the benchmarks watch the window's repaints from outside
  libgtk-3-dev libwebkit2gtk-4.1-dev libdbusmenu-glib-dev libgdk-pixbuf-2.0-dev libpng-dev webp-pixbuf-loader
  # the page's fonts (Lato is copied beside the bundle)
  fonts-lato
  fonts-noto-color-emoji   # the emoji of log lines and notices
  # services and tools the tests drive
  xvfb xauth x11-utils xdotool webkit2gtk-driver dbus dbus-x11 pulseaudio pulseaudio-utils
)

# Checking the Debian package (scripts/test-package.sh): its linter and
# validators, and what a desktop uses to open links and files with it.
if [ "${1:-}" = --package-test ]; then
  PACKAGES+=(
    lintian desktop-file-utils appstream shared-mime-info dpkg-dev
    xdg-utils libfile-mimeinfo-perl libglib2.0-bin
  )
fi

# The page is built with the machine's Node.js (20); Debian's is taken only
# where there is none.
command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs npm)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The page's npm packages, exactly as ui/package-lock.json pins them.
ui="$(dirname "$0")/../ui"
if [ ! -d "$ui/node_modules" ] || [ "$ui/package-lock.json" -nt "$ui/node_modules" ]; then
  (cd "$ui" && npm ci --no-audit --no-fund --loglevel=error)
  touch "$ui/node_modules"
fi
