#!/usr/bin/env bash
# Installs the build into a temp prefix and checks the tree, the command,
# the desktop entry, the AppStream data, the manual page and the Debian
# package; then runs the installed program from a folder its user cannot
# write, where it must keep its data files in the user's data folder, and
# removes the install again.
#   install-test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
id=io.github.pelomira.Pelomira
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }
icon_sizes=(16 22 24 32 48 64 128 256)

# What the install copies is built with the program alone, as ./run builds
# it: in a tree without tests and benchmarks, every target is the program
# or one that it depends on, but for those that build nothing by default.
# The targets' graph of a fresh configure says so without a second build.
graph=$work/graph
cmake -S "$source" -B "$graph" -DPELOMIRA_TESTS=OFF -DPELOMIRA_BENCH=OFF >/dev/null
printf 'set(GRAPHVIZ_CUSTOM_TARGETS TRUE)\nset(GRAPHVIZ_EXTERNAL_LIBS FALSE)\n' >"$graph/CMakeGraphVizOptions.cmake"
(cd "$graph" && cmake --graphviz=targets.dot . >/dev/null)
outside=$(python3 - "$graph/targets.dot" <<'EOF'
import re, sys
nodes, edges = {}, {}
for line in open(sys.argv[1]):
    m = re.match(r'\s*"(node\d+)" \[ label = "([^"]+)"', line)
    if m: nodes[m.group(1)] = m.group(2)
    m = re.match(r'\s*"(node\d+)" -> "(node\d+)"', line)
    if m: edges.setdefault(m.group(1), []).append(m.group(2))
start = [n for n, name in nodes.items() if name == "Pelomira"]
reached, todo = set(start), list(start)
while todo:
    for to in edges.get(todo.pop(), []):
        if to not in reached: reached.add(to); todo.append(to)
# Built on demand only: the uninstall command and the tests' view inside.
spare = {"uninstall", "pelomira_platform_internals"}
print(" ".join(sorted(name for n, name in nodes.items() if n not in reached and name not in spare)))
EOF
)
grep -q 'label = "Pelomira"' "$graph/targets.dot" || fail "no program in the targets' graph"
[ -z "$outside" ] || fail "built by default but not with the program (make Pelomira depend on them): $outside"

PELOMIRA_INSTALLED_LIST=$work/installed-files.txt cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/pelomira share/applications/$id.desktop share/icons/hicolor/scalable/apps/$id.svg \
         share/metainfo/$id.metainfo.xml share/pelomira/Pelomira.hlp share/man/man1/pelomira.1.gz \
         share/doc/pelomira/copyright; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for size in "${icon_sizes[@]}"; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
  [ -f "$png" ] || fail "not installed: the $size x $size icon"
  file "$png" | grep -q "PNG image data, $size x $size," || fail "the $size x $size icon is $(file -b "$png")"
done
[ -x "$prefix/bin/pelomira" ] || fail "the program is not executable"
[ "$(ls "$prefix/bin")" = pelomira ] || fail "the installed commands are $(ls "$prefix/bin"), not pelomira alone"
grep -qx 'Exec=pelomira' "$prefix/share/applications/$id.desktop" || fail "the desktop entry does not start pelomira"
grep -qx 'StartupNotify=true' "$prefix/share/applications/$id.desktop" || fail "the desktop entry asks for no startup notification"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
else
  echo "desktop-file-validate not installed: entry not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null || fail "metainfo"
  for field in '<project_license>MIT</project_license>' '<url type="homepage">' '<screenshot type="default">' \
               '<binary>pelomira</binary>'; do
    grep -qF "$field" "$prefix/share/metainfo/$id.metainfo.xml" || fail "the metainfo lacks $field"
  done
else
  echo "appstreamcli not installed: metainfo not validated"
fi
grep -q '^License: Expat$' "$prefix/share/doc/pelomira/copyright" || fail "the copyright file names no MIT (Expat) licence"

# The manual page renders without a warning and has the sections a reader
# looks for.
if command -v man >/dev/null; then
  page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/pelomira.1.gz" 2>"$work/man.err") ||
    fail "man cannot show the manual page: $(cat "$work/man.err")"
  [ ! -s "$work/man.err" ] || fail "the manual page renders with warnings: $(cat "$work/man.err")"
  for section in NAME SYNOPSIS OPTIONS KEYS FILES ENVIRONMENT; do
    grep -q "^$section\$" <<<"$page" || fail "the manual page has no $section"
  done
else
  echo "man not installed: the manual page not rendered"
fi

# The Debian package holds the same tree.
if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  (cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >/dev/null) || fail "cpack"
  deb=$(ls "$work"/deb/*.deb)
  listing=$(dpkg-deb -c "$deb")
  for f in usr/bin/pelomira usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
           usr/share/pelomira/Pelomira.hlp usr/share/man/man1/pelomira.1.gz \
           usr/share/icons/hicolor/16x16/apps/$id.png usr/share/icons/hicolor/256x256/apps/$id.png; do
    grep -q "\./$f\$" <<<"$listing" || fail "not in the package: $f"
  done
  dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "the package does not depend on Qt"
  for f in usr/share/doc/pelomira/copyright usr/share/doc/pelomira/changelog.gz; do
    grep -q "\./$f\$" <<<"$listing" || fail "not in the package: $f"
  done
  dpkg-deb -x "$deb" "$work/unpacked"
  if readelf -S "$work/unpacked/usr/bin/pelomira" | grep -q '\.symtab'; then fail "the packaged program is not stripped"; fi
  # Hardened as Debian's own programs: bound at once, read-only
  # relocations, position-independent, fortified and with guarded stacks.
  readelf -d "$work/unpacked/usr/bin/pelomira" | grep -q 'FLAGS_1.*NOW' || fail "the program is not bound at once (-z now)"
  readelf -l "$work/unpacked/usr/bin/pelomira" | grep -q GNU_RELRO || fail "the program has no read-only relocations"
  readelf -h "$work/unpacked/usr/bin/pelomira" | grep -q 'Type: *DYN' || fail "the program is not position-independent"
  symbols=$(readelf --dyn-syms -W "$work/unpacked/usr/bin/pelomira")
  grep -q '__stack_chk_fail@' <<<"$symbols" || fail "the program's stacks are not guarded"
  # Fortification needs the optimiser, and the sanitizers replace it.
  if grep -qE '^CMAKE_BUILD_TYPE:STRING=(Release|RelWithDebInfo|MinSizeRel)$' "$build/CMakeCache.txt" &&
     ! grep -qE '^PELOMIRA_(SANITIZE|FUZZ):BOOL=ON$' "$build/CMakeCache.txt"; then
    grep -q '__[a-z_]*_chk@' <<<"$symbols" || fail "the program calls no fortified functions"
  fi
  if command -v lintian >/dev/null; then
    # Every tag a warning or worse fails; the notes of --pedantic are shown.
    tags=$(lintian --pedantic --fail-on error,warning "$deb" 2>&1) ||
      fail "lintian finds warnings or errors in the package: $tags"
    grep -v 'running with root privileges' <<<"$tags" || true
  else
    echo "lintian not installed: package not checked"
  fi
fi

# The program, run by a user who cannot write its folder, keeps its data in
# the user's data folder; its first start there takes over the data files
# that lie next to it and leaves them as they were. Once as installed, once
# as a plain copy on a medium its user cannot write.
runtime=$work/runtime
mkdir -p "$runtime"
chmod 700 "$runtime"
run=()
# A sanitized build reads its leak suppressions as the user who runs it, who
# may not enter the folder of the clone: it gets a copy it can read.
if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]*) ]]; then
  cp "${BASH_REMATCH[1]}" "$work/lsan.supp"
  chmod 644 "$work/lsan.supp"
  export LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=${BASH_REMATCH[1]}/suppressions=$work/lsan.supp}
fi
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$runtime"
  run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
printf '0\r\n10\r\n20\r\n500\r\n300\r\n持ち込み\r\n//HIDE PAGES//\r\n' >"$work/page-list"

# The command line, by the user, with no display: --help and --version
# answer, in the locale's language; a start says in one line that there is
# no display and ends with 1, with any other argument as without one. Each case: locale, display, arguments, exit code, the start of
# standard output, and standard error's lines.
# ask LOCALE DISPLAY ARGS...: runs the installed command so.
ask() {
  local locale=$1 display=$2; shift 2
  local shown=(-u DISPLAY)
  [ -n "$display" ] && shown=(DISPLAY="$display")
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DBUS_SESSION_BUS_ADDRESS -u LANG -u LC_MESSAGES "${shown[@]}" \
    LC_ALL="$locale" XDG_RUNTIME_DIR="$runtime" HOME="$work/data-ask" \
    "${run[@]}" "$prefix/bin/pelomira" "$@" >"$work/ask.out" 2>"$work/ask.err"
}
mkdir -p "$work/data-ask"
[ "$(id -u)" -eq 0 ] && chown 65534:65534 "$work/data-ask"
while IFS='|' read -r locale display args code out errors; do
  read -r -a words <<<"$args"
  status=0
  ask "$locale" "$display" "${words[@]}" || status=$?
  what="LC_ALL=$locale DISPLAY=${display:-(none)} pelomira $args"
  [ "$status" -eq "$code" ] || fail "$what ended with $status, not $code: $(cat "$work/ask.err")"
  [[ "$(head -n 1 "$work/ask.out")" == "$out"* ]] || fail "$what wrote: $(head -n 3 "$work/ask.out")"
  [ -n "$out" ] || [ ! -s "$work/ask.out" ] || fail "$what wrote to standard output: $(cat "$work/ask.out")"
  [ "$(grep -c '' "$work/ask.err")" -eq "$errors" ] || fail "$what wrote $(grep -c '' "$work/ask.err") lines of errors: $(cat "$work/ask.err")"
  [ ! -s "$work/ask.err" ] || [ "$(tail -c 1 "$work/ask.err")" = "" ] || fail "$what left its error line unfinished"
done <<'EOF'
C.UTF-8||--help|0|Usage: pelomira [OPTION]|0
C.UTF-8||-h|0|Usage: pelomira [OPTION]|0
ja_JP.UTF-8||--help|0|使い方: pelomira|0
C.UTF-8||--version|0|Pelomira 1.|0
C.UTF-8|||1||1
ja_JP.UTF-8|||1||1
C.UTF-8|:65000||1||1
C.UTF-8||--frobnicate|1||1
EOF

# run_from FOLDER DATA: starts FOLDER/pelomira with FOLDER's data files beside
# it and the data home DATA, lets it load, and closes it as a session end does.
run_from() {
  local folder=$1 data=$2
  cp "$work/page-list" "$folder/F_Page.inf"
  : >"$folder/F_Page0.inf"
  mkdir -p "$data"
  if [ "$(id -u)" -eq 0 ]; then chown 65534:65534 "$data"; else chmod a-w "$folder"; fi
  env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=offscreen \
    XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$runtime" HOME="$data" \
    "${run[@]}" "$folder/pelomira" >"$work/out.log" 2>&1 &
  local app=$!
  # The page list is taken over last, and whole once it holds what was there.
  for _ in $(seq 200); do cmp -s "$work/page-list" "$data/pelomira/F_Page.inf" && break; sleep 0.1; done
  kill -TERM $app
  wait $app || fail "the program ended with $?: $(cat "$work/out.log")"
  grep -q "持ち込み" "$data/pelomira/F_Page.inf" ||
    fail "the data files next to $folder were not taken over: $(cat "$data/pelomira/F_Page.inf" "$work/out.log" 2>&1)"
  cmp -s "$work/page-list" "$folder/F_Page.inf" || fail "the data files next to the program were changed"
  [ -z "$(find "$folder" -newer "$folder/F_Page0.inf" -name '*.inf')" ] || fail "data files written next to the program"
}

run_from "$prefix/bin" "$work/data-installed"
mkdir "$work/medium"
cp "$prefix/bin/pelomira" "$work/medium/"
run_from "$work/medium" "$work/data-medium"

# The install goes away as it came: every file it put in place, and the
# program's own folders, but not the data files the program found there.
cmake -DMANIFEST="$work/installed-files.txt" -P "$source/scripts/uninstall.cmake" >/dev/null || fail "uninstall"
while read -r f; do
  [ ! -e "$f" ] || fail "left after uninstall: $f"
done <"$work/installed-files.txt"
[ ! -e "$prefix/share/pelomira" ] || fail "left after uninstall: share/pelomira/"
[ -f "$prefix/bin/F_Page.inf" ] || fail "uninstall took the data files that lay next to the program"
echo "install test passed"
