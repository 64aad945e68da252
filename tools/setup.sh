#!/usr/bin/env bash
# Installs every Debian package the project needs to build and test.
# Idempotent: packages already present are left alone. Run as root.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
  libqt5sql5-sqlite libquazip1-qt5-dev libsqlite3-dev
  # XXH3, the hash that tells a project file from another one.
  libxxhash-dev
  xvfb xauth fonts-dejavu-core
  clang
  # The sqlite3 shell: the floor the benchmarks measure against.
  sqlite3
  # An independent DBC reader that a test runs on the DBC writer's files.
  python3-canmatrix
)

# Independent readers and tools that tests run when they are there, and skip
# with a message otherwise: installed where the distribution offers them
# (Debian 12 has no python3-canopen).
OPTIONAL_PACKAGES=(
  python3-canopen
  # python-canopen's own dependency: with it, the python-canopen kept in
  # ../shared/peers/ (beside the checkout, where present) imports, and
  # bench_run measures the 50 MB import against its parse.
  python3-can
  # Kills the console program at a chosen system call in a test.
  strace
  # The 32-bit C library headers: generated C is also checked with gcc -m32.
  libc6-dev-i386
)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! installed "$p"; then
    missing+=("$p")
  fi
done
if [ "$(id -u)" -eq 0 ]; then
  for p in "${OPTIONAL_PACKAGES[@]}"; do
    if ! installed "$p" && apt-cache show "$p" >/dev/null 2>&1; then
      missing+=("$p")
    fi
  done
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup.sh: missing packages (${missing[*]}); run as root to install them" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
