#!/usr/bin/env bash
# The package and an installation as a user gets them, from the build folder
# given: the .deb's name, dependencies and contents, lintian, the man pages,
# the desktop entry and the metainfo; then an installation under another
# prefix (with DESTDIR), whose capture tool, run from an empty folder by a
# user without a configuration, must find the light scene's pictures.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$work/package/bumpshow_${version}_$(dpkg --print-architecture).deb
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack" 2>&1 ||
  fail "cpack: $(cat "$work/cpack")"
[ -f "$deb" ] || fail "cpack made no $(basename "$deb")"

# Depends: the linked libraries through shlibdeps; the font is the package's
# own.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libsdl2-2.0-0 libopenmpt0 libpng16-16 libncursesw6 zlib1g; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
    fail "Depends lacks $package: $depends"
done
[[ ", $depends," != *", console-data"[\ ,]* ]] || fail "Depends names console-data: $depends"

dpkg-deb -x "$deb" "$work/root"
root=$work/root
icons=()
for size in 16 22 24 32 48 64 128 256; do
  icons+=("usr/share/icons/hicolor/${size}x$size/apps/bumpshow.png")
done
for file in usr/bin/bumpshow usr/bin/sndconf usr/bin/bumpshow-capture \
  usr/share/bumpshow/{image.vsp,lamp.vsp,clog.bmp,default.mod,MIDAS.CFG,default8x16.psf.gz} \
  usr/share/man/man6/bumpshow.6.gz usr/share/man/man6/sndconf.6.gz \
  usr/share/man/man1/bumpshow-capture.1.gz \
  usr/share/applications/bumpshow.desktop \
  usr/share/metainfo/io.github.bumpshow.bumpshow.metainfo.xml \
  usr/share/doc/bumpshow/copyright usr/share/doc/bumpshow/changelog.gz \
  usr/share/doc/bumpshow/README.md usr/share/doc/bumpshow/doc/show.png "${icons[@]}"; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
# Each icon is a PNG of the size its folder names (IHDR width and height).
for icon in "${icons[@]}"; do
  size=${icon#usr/share/icons/hicolor/}
  size=${size%%x*}
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$root/$icon")
  [ $(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3)) = "$size" ] &&
    [ $(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3)) = "$size" ] || fail "/$icon is not ${size}x$size"
done
# The default configuration detects the card at start, 44100 Hz.
[ "$(od -An -tx1 "$root/usr/share/bumpshow/MIDAS.CFG" | tr -d ' \n')" = ffffffffffffffffffff44ac0000 ] ||
  fail "the default MIDAS.CFG is not the detecting one"
"$root/usr/bin/bumpshow" --version | grep -qx "bumpshow $version" || fail "bumpshow --version"

lintian --fail-on error "$deb" 2>/dev/null >"$work/lintian" || fail "lintian: $(cat "$work/lintian")"

for page in "$root"/usr/share/man/man*/*.gz; do
  MANWIDTH=80 man --warnings -l "$page" >"$work/page" 2>"$work/warnings" || fail "man -l $page"
  [ ! -s "$work/warnings" ] || fail "$(basename "$page"): $(cat "$work/warnings")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS; do
    grep -q "^$section" "$work/page" || fail "$(basename "$page") has no $section"
  done
done
desktop-file-validate "$root/usr/share/applications/bumpshow.desktop" || fail "desktop entry"
grep -qx 'Exec=bumpshow default.mod' "$root/usr/share/applications/bumpshow.desktop" ||
  fail "the desktop entry does not start the default module"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.bumpshow.bumpshow.metainfo.xml" \
  >"$work/appstream" || fail "metainfo: $(cat "$work/appstream")"

# An installation under another prefix, started from an empty folder by a
# user with an empty home: its frames equal those made in the build's run
# folder, which holds the pictures, the module and MIDAS.CFG.
DESTDIR=$work/dest cmake --install "$build" --prefix /opt/bumpshow >/dev/null
mkdir "$work/empty" "$work/home"
capture() {
  "$1" --only light --out "$work/$2" --checksums "$work/$2.crc" default.mod 2>"$work/$2.err" ||
    fail "$2: $(cat "$work/$2.err")"
  ! grep -q 'reads as 0' "$work/$2.err" || fail "$2: $(cat "$work/$2.err")"
}
unset BUMPSHOW_DATA_DIR
(cd "$build/run" && capture "$build/tools/capture/bumpshow-capture" reference)
(
  cd "$work/empty"
  export HOME=$work/home
  unset XDG_CONFIG_HOME
  capture "$work/dest/opt/bumpshow/bin/bumpshow-capture" installed
)
cmp -s "$work/reference.crc" "$work/installed.crc" || fail "the installed show differs from the build's"
left=$(find "$work/empty" "$work/home" -mindepth 1)
[ -z "$left" ] || fail "the run left files in its folder or home: $left"

# The text screen's font comes from the data folder and nowhere else.
font=$work/dest/opt/bumpshow/share/bumpshow/default8x16.psf.gz
rm "$font"
if (cd "$work/empty" && HOME=$work/home "$work/dest/opt/bumpshow/bin/bumpshow-capture" \
  --only credits --out "$work/nofont" default.mod 2>"$work/nofont.err"); then
  fail "the credits were drawn without the font in the data folder"
fi
grep -qF "$font: the text screen's font is missing" "$work/nofont.err" ||
  fail "no line names the missing font: $(cat "$work/nofont.err")"
echo "package and installation: ok"
