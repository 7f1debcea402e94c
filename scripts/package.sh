#!/usr/bin/env bash
# Builds the program for release (build-package/, Debian's hardening flags)
# and makes the Debian package dist/clackwave_<version>_<arch>.deb: the
# program in /usr/lib/clackwave/ (what the build stages), /usr/bin/clackwave
# linked to it, the desktop entry (launch links and theme files), the icon
# theme's PNG files, the theme files' MIME type and the AppStream metainfo.
# Its dependencies are what dpkg-shlibdeps finds the binaries need.
#   scripts/package.sh                      build, then package
#   scripts/package.sh --build DIR          package an existing build folder
#                                           (the tests package build-test/)
#   scripts/package.sh --version V          another version (default: the program's)
#   scripts/package.sh --out DIR            the package into DIR instead of dist/
# CLACKWAVE_PACKAGE_MAINTAINER names the maintainer ("Name <address>");
# CLACKWAVE_PACKAGE_COMPRESSION another compressor for dpkg-deb (default xz;
# the tests' packages take gzip, which is many times faster).
set -euo pipefail
cd "$(dirname "$0")/.."

build="" version="" out=dist
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "package.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

if [ -z "$build" ]; then
  build=build-package
  eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  CLACKWAVE_BUILD_DIR=$build bash scripts/build.sh \
    -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" \
    -DCMAKE_MODULE_LINKER_FLAGS="$LDFLAGS"
fi
build=$(cd "$build" && pwd)
[ -x "$build/stage/clackwave" ] || { echo "package.sh: $build/stage holds no program" >&2; exit 1; }

[ -n "$version" ] || version=$(sed -n 's/.*APP_VERSION = "\(.*\)";.*/\1/p' src/utils/version.h)
arch=$(dpkg --print-architecture)
maintainer=${CLACKWAVE_PACKAGE_MAINTAINER:-Clackwave developers <maintainers@clackwave.invalid>}
site=$(sed -n 's/^CLACKWAVE_RELEASES_SITE_BASE:STRING=//p' "$build/CMakeCache.txt")
homepage="${site%/}/quillbright/clackwave"
# Dates of the last commit, so the same tree packages the same way.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
day=$(date -u -d "@$epoch" +%Y-%m-%d)
stamp=$(date -u -R -d "@$epoch")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
lib=$root/usr/lib/clackwave
share=$root/usr/share
mkdir -p "$lib" "$root/usr/bin" "$share/applications" "$share/mime/packages" "$share/metainfo" \
  "$share/doc/clackwave" "$root/DEBIAN"

# The program as the build stages it (a portable copy's data/ stays behind).
cp -a "$build/stage/." "$lib/"
rm -rf "$lib/data"
ln -s ../lib/clackwave/clackwave "$root/usr/bin/clackwave"
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  case "$file" in
    *.so) strip --remove-section=.comment --remove-section=.note --strip-unneeded "$file"; chmod 0644 "$file" ;;
    *) strip --remove-section=.comment --remove-section=.note "$file"; chmod 0755 "$file" ;;
  esac
done < <(find "$lib" -type f -print0)

fill() {
  sed -e "s|@VERSION@|$version|g" -e "s|@DATE@|$1|g" -e "s|@HOMEPAGE@|$homepage|g" -e "s|@MAINTAINER@|$maintainer|g" "$2"
}
install -m 0644 packaging/clackwave.desktop "$share/applications/clackwave.desktop"
install -m 0644 packaging/clackwave-mime.xml "$share/mime/packages/clackwave.xml"
fill "$day" packaging/io.github.quillbright.clackwave.metainfo.xml \
  >"$share/metainfo/io.github.quillbright.clackwave.metainfo.xml"
for png in "$build"/generated/icons/*.png; do
  size=$(basename "$png" .png)
  install -D -m 0644 "$png" "$share/icons/hicolor/${size}x${size}/apps/clackwave.png"
done

# The copyright file: ours, then the licence of each part the page bundles.
{
  cat packaging/copyright
  for part in solid-js lucide-solid daisyui tailwindcss; do
    printf '\n%s\n%s\n\n' "-- ui: $part $(sed -n 's/^  "version": "\(.*\)",$/\1/p' "ui/node_modules/$part/package.json")" \
      "$(printf '%*s' 72 '' | tr ' ' '-')"
    cat "ui/node_modules/$part/LICENSE"
  done
  if [ -d "$lib/ui/fonts" ]; then
    printf '\n%s\n%s\n\n' "-- ui/fonts: the Lato fonts, as Debian's fonts-lato carries them" \
      "$(printf '%*s' 72 '' | tr ' ' '-')"
    cat /usr/share/doc/fonts-lato/copyright
  fi
} >"$share/doc/clackwave/copyright"
fill "$stamp" packaging/changelog | gzip -9n >"$share/doc/clackwave/changelog.gz"

find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f ! -perm -u+x -exec chmod 0644 {} +
find "$root" -exec touch -h -d "@$epoch" {} +

# Libraries the program and its modules need, as dpkg-shlibdeps finds them
# (it reads a source package's control file, so it gets a stand-in one).
mkdir -p "$work/src/debian"
printf 'Source: clackwave\n\nPackage: clackwave\nArchitecture: any\n' >"$work/src/debian/control"
mapfile -t binaries < <(find "$lib" -type f \( -name clackwave -o -name '*.so' \) | sort)
depends=$(cd "$work/src" && dpkg-shlibdeps -O --warnings=1 "${binaries[@]}" | sed -n 's/^shlibs:Depends=//p')

size=$(du -sk --apparent-size "$root/usr" | cut -f1)
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/md5sums"
cat >"$root/DEBIAN/control" <<EOF
Package: clackwave
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $size
Depends: $depends
Recommends: pkexec
Section: sound
Priority: optional
Homepage: $homepage
Description: desktop key-sound simulator
 Clackwave plays the sound of a keyboard or a mouse on every key press and
 release, mouse click and wheel step anywhere on the desktop, from the sound
 pack you choose: fifteen built-in packs, packs of your own imported from ZIP
 files or installed from clackwave:// links, ambient mood sounds, and themes
 for its window shared as .kxtheme files.
 .
 It registers the clackwave:// link scheme and the theme files' MIME type
 application/x-kxtheme, so links from a web page and opened theme files reach
 it. The Settings page installs a newer release's package with pkexec.
EOF

mkdir -p "$out"
deb="$(cd "$out" && pwd)/clackwave_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Z"${CLACKWAVE_PACKAGE_COMPRESSION:-xz}" --build "$root" "$deb" >/dev/null
echo "$deb"
