#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need on a fresh Debian 12 machine.
#   install-deps.sh          what the build needs
#   install-deps.sh --test   and the hosts the tests run the plug-ins in (ffmpeg's lv2 filter, jalv on a
#                            JACK dummy server)
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
    build-essential cmake ninja-build ccache pkg-config git \
    juce-modules-source fst-dev \
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev \
    libxcursor-dev libxext-dev libxtst-dev libgl-dev libflac-dev libebur128-dev \
    libgtest-dev googletest libbenchmark-dev libfftw3-dev \
    xvfb xauth mesa-utils lilv-utils python3 python3-markdown > /dev/null

if [ "${1:-}" = "--test" ]; then
    $SUDO apt-get install -y -qq --no-install-recommends ffmpeg jalv jackd2 libqt5x11extras5 x11-utils > /dev/null
fi
