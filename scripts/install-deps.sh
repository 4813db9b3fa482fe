#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need. Idempotent: packages
# already present are skipped, and nothing is fetched when all are there.
set -euo pipefail

packages=(
  cmake ninja-build make g++ clang libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev xvfb xauth x11-utils libxcb1-dev imagemagick fonts-dejavu-core
  librtmidi-dev libjack-jackd2-dev jackd2 libasound2-dev
  timidity fluid-soundfont-gm libfluidsynth-dev timgm6mb-soundfont
  libuchardet-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to raise real-time limits; answer no so the install never waits.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo debconf-set-selections
$sudo apt-get update -qq
# librtmidi-dev and libjack-jackd2-dev go in one command: alone, apt picks the JACK1 headers, and
# a later jackd2 install would remove librtmidi-dev again.
$sudo apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
