#!/usr/bin/env bash
# Remakes the pictures of the help document from the real program.
#
# Usage: docs/help/make-screenshots.sh [BUILD_DIR]     (default: build)
#
# Each picture is the program started on a virtual display with one data
# folder of screenshot-data/ next to it, trimmed to its window:
#   main    -> images/main-window.png   three pages and one hidden page
#   desktop -> images/desktop-page.png  the desktop icon page. Its page list
#              names the page's tab so that it is current at start (the
#              program never stores that tab itself); the status bar is cut
#              off, as its icon count is taken before the desktop is read.
# The program runs with a home folder of its own, made from
# screenshot-data/desktop-home: the desktop icon page shows its Desktop.
#
# Needs Xvfb, openbox, xdotool and ImageMagick (./run installs them) and
# adwaita-icon-theme, whose pictures the data files name.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
for tool in Xvfb openbox xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (./run installs it)"; exit 2; }
done
[ -x "$build/Pelomira" ] || { echo "no program at $build/Pelomira (build it first)"; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/home"
cp -r "$here/screenshot-data/desktop-home/." "$tmp/home/"
export HOME=$tmp/home
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME

# screen DATA OUT: the program, copied into a folder of its own with the
# files of screenshot-data/DATA beside it, on a virtual display of its own
# under openbox; a message box over the window is answered with Return, and
# the whole screen is shot once the window has been drawn.
screen() {
  local data=$1 out=$2 folder=$tmp/run-$1 display xvfb wm app
  mkdir -p "$folder/runtime"
  chmod 700 "$folder/runtime"
  cp "$build/Pelomira" "$folder/"
  cp -r "$here/screenshot-data/$data/." "$folder/"
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  read -r -u "$fd" display
  exec {fd}>&-
  export DISPLAY=:$display
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  sleep 0.5
  (cd "$folder" && XDG_RUNTIME_DIR=$folder/runtime QT_QPA_PLATFORM=xcb exec ./Pelomira >"$folder/out.log" 2>&1) &
  app=$!
  timeout 10 xdotool search --sync --onlyvisible --name '^Pelomira$' >/dev/null || true
  sleep 1
  if [ "$(xdotool search --onlyvisible --name 'Pelomira' | wc -l)" -gt 1 ]; then
    xdotool key Return
    sleep 1
  fi
  sleep 2
  import -window root "$out"
  kill -TERM "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  kill "$wm" "$xvfb" 2>/dev/null || true
  wait "$wm" "$xvfb" 2>/dev/null || true
  unset DISPLAY
}

# shoot DATA PICTURE [more ImageMagick operations after the trim]
shoot() {
  local data=$1 picture=$2
  shift 2
  screen "$data" "$tmp/$data.png"
  # The screen is black around the window: the trim leaves the window and its frame.
  convert "$tmp/$data.png" -trim +repage "$@" -strip "$here/images/$picture"
  echo "images/$picture: $(identify -format '%wx%h' "$here/images/$picture")"
}

shoot main main-window.png
shoot desktop desktop-page.png -gravity south -chop 0x24
