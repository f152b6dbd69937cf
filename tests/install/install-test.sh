#!/usr/bin/env bash
# Installs the build into a temp prefix and checks the tree, the desktop
# entry, the AppStream data and the Debian package; then runs the installed
# program from a folder its user cannot write, where it must keep its data
# files in the user's data folder.
#   install-test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
id=io.github.pelomira.Pelomira
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/Pelomira share/applications/$id.desktop share/icons/hicolor/scalable/apps/$id.svg \
         share/metainfo/$id.metainfo.xml share/pelomira/Pelomira.hlp; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/Pelomira" ] || fail "the program is not executable"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
else
  echo "desktop-file-validate not installed: entry not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null || fail "metainfo"
else
  echo "appstreamcli not installed: metainfo not validated"
fi

# The Debian package holds the same tree.
if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  (cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >/dev/null) || fail "cpack"
  deb=$(ls "$work"/deb/*.deb)
  listing=$(dpkg-deb -c "$deb")
  for f in usr/bin/Pelomira usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
           usr/share/pelomira/Pelomira.hlp; do
    grep -q "\./$f\$" <<<"$listing" || fail "not in the package: $f"
  done
  dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "the package does not depend on Qt"
  for f in usr/share/doc/pelomira/copyright usr/share/doc/pelomira/changelog.gz; do
    grep -q "\./$f\$" <<<"$listing" || fail "not in the package: $f"
  done
  dpkg-deb -x "$deb" "$work/unpacked"
  if readelf -S "$work/unpacked/usr/bin/Pelomira" | grep -q '\.symtab'; then fail "the packaged program is not stripped"; fi
  if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" || fail "lintian finds errors in the package"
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

# run_from FOLDER DATA: starts FOLDER/Pelomira with FOLDER's data files beside
# it and the data home DATA, lets it load, and closes it as a session end does.
run_from() {
  local folder=$1 data=$2
  cp "$work/page-list" "$folder/F_Page.inf"
  : >"$folder/F_Page0.inf"
  mkdir -p "$data"
  if [ "$(id -u)" -eq 0 ]; then chown 65534:65534 "$data"; else chmod a-w "$folder"; fi
  env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=offscreen \
    XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$runtime" HOME="$data" \
    "${run[@]}" "$folder/Pelomira" >"$work/out.log" 2>&1 &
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
cp "$prefix/bin/Pelomira" "$work/medium/"
run_from "$work/medium" "$work/data-medium"
echo "install test passed"
