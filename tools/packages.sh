# Sourced by the set-up scripts: install_packages PACKAGE... installs the
# given Debian packages with apt-get, as root or through sudo; elsewhere it
# names them and fails, so that nothing runs half set up.
install_packages() {
  [ "$#" -gt 0 ] || return 0
  if [ "$(id -u)" = 0 ]; then
    apt-get update -q && apt-get install -y -q "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get update -q && sudo apt-get install -y -q "$@"
  else
    echo "missing packages: $* (install them and run again)" >&2
    return 1
  fi
}

# True where packages can be installed (optional ones are tried only there).
can_install_packages() {
  [ "$(id -u)" = 0 ] || command -v sudo >/dev/null 2>&1
}
