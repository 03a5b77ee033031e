#!/usr/bin/env bash
# Builds Quillo's Debian package from a build folder into a folder of its own and checks it:
# its control fields, that it holds what the desktop and the program look for, and lintian's
# verdict when lintian is installed (errors fail; warnings are printed). With
# QUILLO_PACKAGE_ROUNDTRIP=1, as root, it also installs the package with apt-get, runs the
# installed program and removes the package again.
#
#     packaging/check-package.sh BUILD CPACK DESKTOP_ID VERSION
#
# Exit status 77 (skipped) when dpkg-dev is not installed.
set -euo pipefail
build=$1 cpack=$2 id=$3 version=$4
here="$(cd "$(dirname "$0")" && pwd)"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
  echo "dpkg-dev is not installed: the package is not built"
  exit 77
fi

# A folder of its own in the build folder, emptied first, so a run that was killed leaves
# nothing behind for long.
work="$build/packaging/package-check"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
"$cpack" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/quillo_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single quillo_*.deb in $(ls "$work")"
deb="${debs[0]}"
echo "built $(basename "$deb")"

# Control fields: Depends computed from the linked libraries, a described package, and the
# version the changelog's latest entry names.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libhunspell; do
  [[ ",$depends" == *", $library"* || ",$depends" == *",$library"* ]] ||
    fail "Depends lacks $library"
done
recommends="$(dpkg-deb -f "$deb" Recommends)"
for dictionary in hunspell-ru hunspell-en-us; do
  [[ ", $recommends," == *", $dictionary,"* ]] || fail "Recommends lacks $dictionary"
done
[ "$(dpkg-deb -f "$deb" Package)" = quillo ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "no extended description"
head -n1 "$here/changelog" | grep -q "^quillo ($version)" ||
  fail "packaging/changelog's latest entry is not for $version"

contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for path in ./usr/bin/quillo ./usr/bin/quillo-doc \
  ./usr/share/quillo/resources/over.wav ./usr/share/quillo/resources/click.wav \
  "./usr/share/applications/$id.desktop" "./usr/share/metainfo/$id.metainfo.xml" \
  "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
  "./usr/share/icons/hicolor/48x48/apps/$id.png" \
  ./usr/share/man/man1/quillo.1.gz ./usr/share/doc/quillo/copyright; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

if command -v lintian >/dev/null; then
  lintian --allow-root --info "$deb" >"$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  if grep -q '^E: ' "$work/lintian.log"; then
    fail "lintian reports errors"
  fi
else
  echo "lintian is not installed: the package is not linted"
fi

if [ "${QUILLO_PACKAGE_ROUNDTRIP:-}" != 1 ]; then
  echo "install and removal not tried (QUILLO_PACKAGE_ROUNDTRIP=1 tries them)"
  exit 0
fi
[ "$(id -u)" -eq 0 ] || fail "the install round trip needs root"
if dpkg-query -W -f='${Status}' quillo 2>/dev/null | grep -q "install ok installed"; then
  fail "quillo is installed on this system already; the round trip would remove it"
fi
cleanup() {
  apt-get remove -y -q quillo >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
# Recommends are left out: the round trip should change the system by this package only.
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb"
[ "$(/usr/bin/quillo --version)" = "Quillo $version" ] || fail "installed quillo --version"
[ -f "/usr/share/applications/$id.desktop" ] || fail "desktop entry not installed"
[ -f "/usr/share/icons/hicolor/256x256/apps/$id.png" ] || fail "icon not installed"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -q quillo
for path in /usr/bin/quillo /usr/bin/quillo-doc /usr/share/quillo \
  "/usr/share/applications/$id.desktop" "/usr/share/icons/hicolor/scalable/apps/$id.svg"; do
  [ ! -e "$path" ] || fail "$path is left after removal"
done
echo "installed and removed cleanly"
