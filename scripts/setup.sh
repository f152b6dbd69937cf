# Shared by ./run and ./test: the packages that the program and the tests
# need, a function that installs the missing ones, and the number of build
# jobs. Sourced, not run.

# What building, running and installing the program need (./run): the
# compiler and libraries, the run-time parts (the SVG plugin, which also
# draws the icon's pictures at build time, an icon theme, a Japanese font,
# Qt's Japanese texts, the MIME database, Wayland), the virtual display that
# ./run starts where there is none, and dpkg-dev for a Debian package (cpack).
RUN_PACKAGES=(cmake g++ make pkg-config
  qt6-base-dev qt6-base-private-dev libglib2.0-dev libssl-dev libxcb1-dev libxcb-keysyms1-dev
  libwayland-dev wayland-protocols
  libqt6svg6 adwaita-icon-theme fonts-ipafont-gothic qt6-translations-l10n shared-mime-info qt6-wayland
  xvfb x11-utils dpkg-dev)
# What the tests and benchmarks add (./test): GoogleTest and Google
# Benchmark, the X tools, window manager and session bus they drive, the
# checkers of the installed files, the Wayland compositors and the portal
# (with KDE's backend), GNOME's keybinding schemas, and the screen reader's
# stack.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev
  xdotool imagemagick openbox dbus-daemon dbus-x11
  desktop-file-utils appstream lintian man-db file python3
  weston xdg-desktop-portal xdg-desktop-portal-kde kwin-wayland gnome-settings-daemon-common
  at-spi2-core python3-pyatspi)
PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}")
# What the fuzz targets add (fuzz/run): clang, and libFuzzer with the
# sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# Installs the packages named, or all of PACKAGES when none are.
install_missing() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# How many compilers and tests run at once: one for each processor.
build_jobs() { nproc 2>/dev/null || echo 2; }
