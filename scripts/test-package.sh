#!/usr/bin/env bash
# The Debian package, built, checked, installed on this machine and removed
# again. Needs root (CI runs it on a fresh Debian 12) and a machine without
# the package.
#   1. scripts/package.sh builds the release package: lintian shows no
#      error; desktop-file-validate and appstreamcli validate --no-net pass.
#   2. apt-get installs it; tests/package/installed_test.py checks the
#      installed copy in a private display, sound server and per-user
#      folders; apt-get purge then leaves none of its files.
#   3. The test build (build-test/, with its hooks) packaged the same way,
#      and the same package at a higher version: tests/package/update_test.py
#      sends the installed copy links and theme files and updates it through
#      the Settings page from a release host on 127.0.0.1; purged again.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "test-package.sh installs the package: run it as root" >&2; exit 1
fi
if dpkg-query -W -f='${Status}' clackwave 2>/dev/null | grep -q 'ok installed'; then
  echo "test-package.sh: clackwave is installed on this machine; remove it first" >&2; exit 1
fi
bash scripts/install-deps.sh --package-test
export DEBIAN_FRONTEND=noninteractive
# The package recommends pkexec; it goes again with the package if it came with it.
had_pkexec=$(dpkg-query -W -f='${Status}' pkexec 2>/dev/null | grep -c 'ok installed' || true)
work=$(mktemp -d)

section() { printf '\n== %s\n' "$*"; }

lint() {
  local deb=$1 tree=$work/tree
  section "lintian $(basename "$deb")"
  lintian --fail-on error "$deb"
  rm -rf "$tree"; dpkg-deb -x "$deb" "$tree"
  section "desktop-file-validate"
  desktop-file-validate "$tree/usr/share/applications/clackwave.desktop"
  echo "clackwave.desktop: valid"
  section "appstreamcli validate --no-net"
  appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml
  appstreamcli validate-tree --no-net "$tree"
}

install_package() {
  section "apt-get install $1"
  apt-get install -y -q -o DPkg::Lock::Timeout=120 "$1" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
  grep -E '^(Setting up|Processing triggers)' "$work/apt.log"
  dpkg -L clackwave | sort >"$work/files"
}

remove_package() {
  if dpkg-query -W -f='${Status}' clackwave 2>/dev/null | grep -q 'ok installed\|config-files'; then
    apt-get purge -y -q -o DPkg::Lock::Timeout=120 clackwave >"$work/purge.log" 2>&1
  fi
  if [ "$had_pkexec" = 0 ] && dpkg-query -W -f='${Status}' pkexec 2>/dev/null | grep -q 'ok installed'; then
    apt-get purge -y -q -o DPkg::Lock::Timeout=120 pkexec >/dev/null 2>&1
  fi
}

# Every file of the package gone, its folders too unless another package
# owns them, and the desktop's caches without it.
purge_and_check() {
  section "apt-get purge clackwave"
  remove_package
  local left=0 path
  while IFS= read -r path; do
    [ "$path" != /. ] || continue
    [ -e "$path" ] || [ -L "$path" ] || continue
    if [ -d "$path" ] && [ ! -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then continue; fi
    echo "left behind: $path"; left=1
  done <"$work/files"
  if grep -q clackwave /usr/share/applications/mimeinfo.cache 2>/dev/null; then
    echo "left behind: clackwave in mimeinfo.cache"; left=1
  fi
  if [ -e /usr/share/mime/application/x-kxtheme.xml ]; then
    echo "left behind: the MIME type application/x-kxtheme"; left=1
  fi
  [ "$left" = 0 ] || exit 1
  echo "none of the package's $(wc -l <"$work/files") paths is left"
}

cleanup() { session_stop; remove_package || true; rm -rf "$work"; }
source scripts/session.sh
session_start
trap cleanup EXIT

section "the release package"
start=$SECONDS
bash scripts/package.sh >"$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }
deb=./$(realpath --relative-to=. "$(tail -n 1 "$work/package.log")")
echo "$deb ($(( SECONDS - start )) s)"
dpkg-deb --info "$deb" | sed -n '/Package:/,/Description:/p'
lint "$deb"
install_package "$deb"
python3 tests/package/installed_test.py
purge_and_check

section "the test build packaged, and the same package at a higher version"
bash scripts/build.sh --tests >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
version=$(sed -n 's/.*APP_VERSION = "\(.*\)";.*/\1/p' src/utils/version.h)
newer=$(echo "$version" | awk -F. '{ print $1 "." $2 + 1 ".0" }')
export CLACKWAVE_PACKAGE_COMPRESSION=gzip
test_deb=$(bash scripts/package.sh --build build-test --out "$work/packages" | tail -n 1)
newer_deb=$(bash scripts/package.sh --build build-test --version "$newer" --out "$work/packages/newer" | tail -n 1)
echo "$test_deb"; echo "$newer_deb"
install_package "$test_deb"
CW_NEWER_DEB=$newer_deb CW_NEWER_VERSION=$newer CW_ARTIFACTS=build-test/e2e-artifacts/package \
  python3 tests/package/update_test.py
purge_and_check
