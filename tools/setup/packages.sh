# Shared set-up of ./run and ./test: installs the Debian packages that are missing.
# Sourced, not executed.

sonavi_build_packages=(cmake g++ ninja-build pkg-config libsdl2-dev qt6-base-dev fonts-liberation2)
# The windows are tested offscreen and, end to end, under Xvfb driven by xdotool.
sonavi_test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev clang-format xvfb xauth xdotool python3-matplotlib)
# The Debian package: built by CPack (dpkg-shlibdeps computes its
# dependencies), checked by lintian, desktop-file-validate and appstreamcli.
sonavi_test_packages+=(dpkg-dev file lintian desktop-file-utils appstream man-db)
# The fuzz targets are built with clang and its libFuzzer runtime.
sonavi_fuzz_packages=(clang libclang-rt-14-dev)

# Installs every named package that dpkg does not report as installed.
sonavi_ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "error: packages ${missing[*]} are missing and sudo is not available; install them as root" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

sonavi_jobs() {
  nproc 2>/dev/null || echo 2
}
