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
# Needs the screenshot tool (SCREENSHOT, default /work/shared/tools/screenshot,
# which uses Xvfb, openbox, xdotool and ImageMagick) and adwaita-icon-theme,
# whose pictures the data files name.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
shot=${SCREENSHOT:-/work/shared/tools/screenshot}
[ -x "$shot" ] || { echo "no screenshot tool at $shot (set SCREENSHOT)"; exit 2; }
[ -x "$build/Pelomira" ] || { echo "no program at $build/Pelomira (build it first)"; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/home"
cp -r "$here/screenshot-data/desktop-home/." "$tmp/home/"
export HOME=$tmp/home
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME

# shoot DATA PICTURE [more ImageMagick operations after the trim]
shoot() {
  local data=$1 picture=$2
  shift 2
  "$shot" "$build/Pelomira" "$tmp/$data.png" "$here/screenshot-data/$data" 4
  # The screen is black around the window: the trim leaves the window and its frame.
  convert "$tmp/$data.png" -trim +repage "$@" -strip "$here/images/$picture"
  echo "images/$picture: $(identify -format '%wx%h' "$here/images/$picture")"
}

shoot main main-window.png
shoot desktop desktop-page.png -gravity south -chop 0x24
