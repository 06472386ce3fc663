#!/usr/bin/env bash
# package_test.sh BUILD SOURCE
# The packages and an installation as a user gets them, from the build folder
# given: the two .debs' sections, dependencies and contents, lintian, the man
# pages and their options against --help, the desktop entries, the metainfo
# and the bash completion; then an installation under another prefix (with
# DESTDIR), whose capture tool, run from an empty folder by a user without a
# configuration, must find the light scene's pictures and the font.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
show_deb=$work/package/bumpshow_${version}_$arch.deb
capture_deb=$work/package/bumpshow-capture_${version}_$arch.deb
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack" 2>&1 ||
  fail "cpack: $(cat "$work/cpack")"
for deb in "$show_deb" "$capture_deb"; do
  [ -f "$deb" ] || fail "cpack made no $(basename "$deb")"
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "Section: $(dpkg-deb -f "$deb" Section)"
done

# Depends: the linked libraries through shlibdeps; the font is the show's
# own; only the capture needs FFmpeg's libraries, and the show's data.
# "package|packages it names|packages it must not name (beginnings)", a name
# with its * a pattern.
while IFS='|' read -r deb named unnamed; do
  deb=$work/package/$deb
  depends=$(dpkg-deb -f "$deb" Depends)
  [ -n "$depends" ] || fail "$(basename "$deb") declares no Depends"
  for package in $named; do
    # shellcheck disable=SC2053
    [[ ", $depends," == *", "$package[\ ,]* ]] || fail "$(basename "$deb"): Depends lacks $package: $depends"
  done
  for package in $unnamed; do
    [[ ", $depends," != *", $package"* ]] || fail "$(basename "$deb"): Depends names $package: $depends"
  done
done <<EOF_DEPENDS
bumpshow_${version}_$arch.deb|libc6 libsdl2-2.0-0 libopenmpt0 libpng16-16 libncursesw6 zlib1g|libav libsw libx26 console-data
bumpshow-capture_${version}_$arch.deb|bumpshow libc6 libopenmpt0 libpng16-16 libavcodec* libavformat*|libsdl2 console-data
EOF_DEPENDS
[[ $(dpkg-deb -f "$capture_deb" Depends) == *"bumpshow (= $version)"* ]] ||
  fail "bumpshow-capture does not depend on bumpshow $version"

# Each package's files, then both unpacked into one root as installed.
icons=()
for size in 16 22 24 32 48 64 128 256; do
  icons+=("usr/share/icons/hicolor/${size}x$size/apps/bumpshow.png")
done
id=io.github.bumpshow.bumpshow
completions=usr/share/bash-completion/completions
show_files=(usr/games/bumpshow usr/games/sndconf
  usr/share/bumpshow/{image.vsp,lamp.vsp,clog.bmp,default.mod,MIDAS.CFG,default8x16.psf.gz}
  usr/share/man/man6/bumpshow.6.gz usr/share/man/man6/sndconf.6.gz usr/share/man/man5/midas.cfg.5.gz
  usr/share/applications/$id.desktop usr/share/applications/io.github.bumpshow.sndconf.desktop
  usr/share/metainfo/$id.metainfo.xml $completions/bumpshow $completions/sndconf
  usr/share/doc/bumpshow/copyright usr/share/doc/bumpshow/changelog.gz
  usr/share/doc/bumpshow/README.md.gz usr/share/doc/bumpshow/show.png "${icons[@]}"
  usr/libexec/xscreensaver/bumpshow usr/share/xscreensaver/config/bumpshow.xml)
capture_files=(usr/games/bumpshow-capture usr/share/man/man1/bumpshow-capture.1.gz
  $completions/bumpshow-capture
  usr/share/doc/bumpshow-capture/copyright usr/share/doc/bumpshow-capture/changelog.gz)
check_files() {
  local deb=$1 file
  shift
  dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||' >"$work/listed"
  for file in "$@"; do
    grep -qx "$file" "$work/listed" || fail "$(basename "$deb") lacks /$file"
  done
  ! grep -q '^usr/bin/' "$work/listed" || fail "$(basename "$deb") has /usr/bin"
}
check_files "$show_deb" "${show_files[@]}"
check_files "$capture_deb" "${capture_files[@]}"
root=$work/root
dpkg-deb -x "$show_deb" "$root"
dpkg-deb -x "$capture_deb" "$root"
for file in "${capture_files[@]}"; do
  ! dpkg-deb -c "$show_deb" | grep -q " \./$file\( \|$\)" || fail "bumpshow holds /$file"
done
# The README's pictures are beside it.
zcat "$root/usr/share/doc/bumpshow/README.md.gz" | grep -o '](.*\.png)' | tr -d '()]' |
  while read -r picture; do
    [ -f "$root/usr/share/doc/bumpshow/$picture" ] || fail "the README shows a missing $picture"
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
"$root/usr/games/bumpshow" --version | grep -qx "bumpshow $version" || fail "bumpshow --version"
# XScreenSaver's display mode starts the package's show, taking either form
# of XScreenSaver's options; its settings name it.
hack=$root/usr/libexec/xscreensaver/bumpshow
[ "$("$hack" -root --version)" = "bumpshow $version" ] || fail "the XScreenSaver mode: $("$hack" -root --version 2>&1)"
xmllint --noout "$root/usr/share/xscreensaver/config/bumpshow.xml" || fail "bumpshow.xml"
grep -q '<screensaver name="bumpshow" ' "$root/usr/share/xscreensaver/config/bumpshow.xml" ||
  fail "bumpshow.xml names no bumpshow mode"

# Not even the pedantic or informational tags. The spelling check's false
# positive in the programs' strings (which only some builds store so that it
# finds one) is answered by the override the show's package ships. A Debug
# build has no checked string functions (they need the optimiser), as
# lintian rightly says.
lintian_flags=(--pedantic --display-info)
[ "$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")" != Debug ] ||
  lintian_flags+=(--suppress-tags hardening-no-fortify-functions)
lintian "${lintian_flags[@]}" "$show_deb" "$capture_deb" 2>/dev/null >"$work/lintian" ||
  fail "lintian: $(cat "$work/lintian")"
[ ! -s "$work/lintian" ] || fail "lintian: $(cat "$work/lintian")"
if lintian --no-override --pedantic --display-info "$show_deb" 2>/dev/null |
  grep -q ' spelling-error-in-binary '; then
  [ -f "$root/usr/share/lintian/overrides/bumpshow" ] || fail "bumpshow ships no lintian override"
fi

# The pages: no warnings, the version, their sections, and for a program the
# options its --help lists (names only; "--" ends the options and is none).
page_options() {
  zcat "$1" | awk '
    /^\.SH/ { options = $2 == "OPTIONS"; next }
    options && /^\.T[PQ]/ { tag = 1; next }
    options && tag {
      tag = 0
      gsub(/\\-/, "-"); gsub(/\\f[BIRP]/, ""); gsub(/"/, " ")
      for (i = 2; i <= NF; i++) if ($i ~ /^--?[A-Za-z][A-Za-z0-9-]*,?$/) { sub(/,$/, "", $i); print $i }
    }' | sort -u
}
for page in "$root"/usr/share/man/man*/*.gz; do
  name=$(basename "$page")
  MANWIDTH=80 man --warnings -l "$page" >"$work/page" 2>"$work/warnings" || fail "man -l $page"
  [ ! -s "$work/warnings" ] || fail "$name: $(cat "$work/warnings")"
  grep -q "^bumpshow $version " "$work/page" || fail "$name does not say version $version"
  sections=(NAME DESCRIPTION FILES)
  program=${name%.[0-9].gz}
  [ "$program" = midas.cfg ] || sections+=(SYNOPSIS OPTIONS ENVIRONMENT "EXIT STATUS")
  for section in "${sections[@]}"; do
    grep -q "^$section" "$work/page" || fail "$name has no $section"
  done
  [ "$program" != midas.cfg ] || continue
  page_options "$page" >"$work/page-options"
  "$root/usr/games/$program" --help | awk -f "$source/dist/help_options.awk" | cut -d' ' -f1 |
    sort -u >"$work/help-options"
  diff "$work/page-options" "$work/help-options" >"$work/options-diff" ||
    fail "$name (<) and $program --help (>) list other options: $(cat "$work/options-diff")"
done

for entry in "$root"/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry" || fail "$(basename "$entry")"
done
# The show opens a module, or plays the default one; the metainfo names the
# entry's types.
desktop=$root/usr/share/applications/$id.desktop
grep -qx 'Exec=bumpshow --default-module default.mod %f' "$desktop" ||
  fail "the show's desktop entry does not open a file, else the default module"
mime_types=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
[[ $'\n'$mime_types$'\n' == *$'\naudio/x-mod\n'* ]] || fail "the show's entry opens no audio/x-mod"
grep -qx 'Terminal=true' "$root/usr/share/applications/io.github.bumpshow.sndconf.desktop" ||
  fail "the setup's desktop entry does not ask for a terminal"
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\"" "$metainfo" ||
  fail "the metainfo has no release $version"
[ "$(sed -n 's|.*<mediatype>\(.*\)</mediatype>.*|\1|p' "$metainfo" | sort)" = "$mime_types" ] ||
  fail "the metainfo's media types are not the desktop entry's: $mime_types"
# With a screenshot URL the same metainfo carries the picture, escaped.
url='https://example.org/bumpshow/doc/show.png?raw=1&v=2'
cmake -DMETAINFO_IN="$source/dist/$id.metainfo.xml.in" -DMETAINFO_OUT="$work/shot.xml" \
  -DMETAINFO_VERSION="$version" -DMETAINFO_DATE=2026-12-23 -DMETAINFO_SCREENSHOT_URL="$url" \
  -P "$source/dist/metainfo.cmake"
grep -qF "<image>${url//&/&amp;}</image>" "$work/shot.xml" || fail "no screenshot at $url"
for file in "$metainfo" "$work/shot.xml"; do
  appstreamcli validate --no-net "$file" >"$work/appstream" || fail "metainfo: $(cat "$work/appstream")"
done

# The completion, loaded by each program's name as bash-completion loads it:
# "words (shell words, '' the empty one)|what the last one completes to".
complete_words() {
  bash -c '
    source "$0" || exit 1
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    spec=$(complete -p "$1") || exit 1
    function=${spec#* -F }
    function=${function%% *}
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}"' "$root/$completions/$1" "$@" | sort | tr '\n' ' '
}
mkdir -p "$work/files/sub" && touch "$work/files/song.mod"
while IFS='|' read -r words want; do
  got=$(cd "$work/files" && eval "complete_words $words")
  [ "$got" = "$want" ] || fail "completing '$words': '$got', not '$want'"
done <<'EOF_CASES'
bumpshow --on|--only 
bumpshow --only pl|plasma 
bumpshow-capture --from cr|credits 
bumpshow-capture --only = c|cloud credits 
sndconf --on|
sndconf -c s|song.mod sub 
bumpshow-capture --out s|sub 
bumpshow --window ''|
bumpshow --scaling s|sharp 
bumpshow --pacing = ''|clock display 
sndconf --pacing d|display 
bumpshow --default-module s|song.mod sub 
bumpshow --scaling ''|crt pixel-perfect sharp 
bumpshow --scaling = c|crt 
bumpshow-capture --scaling s|sharp 
bumpshow -- --o|
bumpshow-capture s|song.mod sub 
EOF_CASES

# An installation under another prefix and the unpacked package (programs in
# games/, beside share/), each started from an empty folder by a user with an
# empty home: their frames equal those made in the build's run folder, which
# holds the pictures, the module and MIDAS.CFG.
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
  capture "$root/usr/games/bumpshow-capture" packaged
)
for run in installed packaged; do
  cmp -s "$work/reference.crc" "$work/$run.crc" || fail "the $run show differs from the build's"
done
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
