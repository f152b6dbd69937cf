# Shared by ./run and ./test: the packages that the build and the tests need,
# a function that installs the missing ones, and the number of build jobs.
# Sourced, not run.

PACKAGES=(cmake g++ make pkg-config libgtest-dev libbenchmark-dev
  qt6-base-dev libglib2.0-dev libssl-dev libxcb1-dev libxcb-keysyms1-dev
  libqt6svg6 adwaita-icon-theme fonts-ipafont-gothic qt6-translations-l10n shared-mime-info
  xvfb xdotool x11-utils imagemagick openbox dbus-daemon dbus-x11
  desktop-file-utils appstream dpkg-dev lintian
  qt6-wayland weston xdg-desktop-portal xdg-desktop-portal-kde kwin-wayland gnome-settings-daemon-common
  libwayland-dev wayland-protocols qt6-base-private-dev
  at-spi2-core python3-pyatspi)
# What the fuzz targets add (fuzz/run): clang, and libFuzzer with the
# sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# Installs the packages named, or PACKAGES when none are.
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
