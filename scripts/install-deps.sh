#!/usr/bin/env bash
# Installs the Debian packages Brevinor needs. Safe to run again: it checks
# first and asks for root (through sudo) only when a package is missing,
# naming the missing ones.
#
#   scripts/install-deps.sh          building and running the program (./brevinor.sh)
#   scripts/install-deps.sh --test   that, and what the tests, benchmarks and
#                                    data tools use too (./run-tests.sh)
set -euo pipefail

# Building and running: compilers and build tools, the libraries the program
# links or loads (libcurl and libproxy at run time; their -dev packages bring
# the headers and the libraries), Qt's own translations (its file dialog and
# standard buttons in the interface language), and a virtual display for
# running it where there is no desktop (xvfb-run ./brevinor.sh).
run_packages=(
  build-essential cmake pkg-config ninja-build
  qtbase5-dev qttranslations5-l10n
  libcrypto++-dev
  libpugixml-dev
  libcurl4-openssl-dev
  libproxy-dev
  libglib2.0-dev
  xvfb xauth
)

# Tests, benchmarks and the tools that regenerate committed data: GoogleTest,
# a private session bus, X tools that drive the real program, lupdate, the
# MinGW compilers and Wine for Kestrane.dll, independent hash tools for the
# expected digests, GtkHash and the X headers for the start-up benchmark, clang
# with its libFuzzer and sanitizer runtimes for tools/run-fuzzers.sh, the
# locale sources from which a test makes the Turkish locale, bindfs for a FUSE
# file system whose renames cannot refuse to replace.
test_packages=(
  libgtest-dev libgmock-dev googletest locales
  dbus-daemon libglib2.0-bin
  x11-utils xdotool imagemagick xclip
  qttools5-dev-tools
  librsvg2-bin icoutils desktop-file-utils
  binutils-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix wine64
  libcrypto++-utils rhash botan openssl python3 libnettle8 python3-cryptography
  gtkhash libxcb1-dev
  clang libclang-rt-14-dev
  bindfs
)

packages=("${run_packages[@]}")
case ${1:-} in
  --test) packages+=("${test_packages[@]}") ;;
  "") ;;
  *) sed -n '2,8p' "$0" >&2; exit 2 ;;
esac

# One query for all: a query per package costs a start about 0.4 s. It names
# each package dpkg knows (once per architecture) and passes over, with an
# error and a failing status, one it does not know at all: that one is missing.
# Installed is the status's last two words, whatever is wanted of it (a
# package on hold, or marked for removal, is there still).
declare -A installed
while read -r name status; do
  [[ $status != *" ok installed" ]] || installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null)
missing=()
for p in "${packages[@]}"; do
  [[ -n ${installed[$p]:-} ]] || missing+=("$p")
done
if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi
echo "install-deps.sh: missing Debian packages: ${missing[*]}" >&2

if [ "$(id -u)" -ne 0 ]; then
  # By its full path, quoted as a shell reads it: root's shell (su -) starts
  # in root's home, and the folder's name may hold a blank.
  self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
  for_root=$(printf '%q' "$self")${*:+$(printf ' %q' "$@")}
  if ! command -v sudo >/dev/null; then
    echo "install-deps.sh: installing them needs root; as root, run: $for_root" >&2
    exit 1
  fi
  echo "install-deps.sh: installing them needs root: asking sudo" >&2
  # sudo may refuse this user, or the install fail: root can still run it.
  sudo "$self" "$@" && exit 0
  echo "install-deps.sh: they were not installed; as root, run: $for_root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
# On a fresh machine the system's own updates often hold the package lock for a
# while: wait for it (bounded) instead of failing.
lock=(-o DPkg::Lock::Timeout=600)
apt-get "${lock[@]}" update -q
apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
