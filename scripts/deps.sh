#!/usr/bin/env bash
# Installs the Debian packages the build, the client and the tests need, or
# only the packages named as arguments. Idempotent: only what is missing is
# installed.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache lld python3
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # scripting
  libluajit-5.1-dev libtolua++5.1-dev lua-socket lua-socket-dev
  # data, compression, network
  zlib1g-dev libminizip-dev libcurl4-openssl-dev libssl-dev
  libwebsockets-dev libtinyxml2-dev rapidjson-dev
  libflatbuffers-dev flatbuffers-compiler
  libprotobuf-dev protobuf-compiler
  libxxhash-dev uthash-dev
  # images and text
  libpng-dev libjpeg-dev libtiff-dev libwebp-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # physics, navigation, geometry, models
  libchipmunk-dev libbullet-dev librecast-dev
  libpolyclipping-dev libtinyobjloader-dev
  # host layer: GL, audio, window
  libegl-dev libgles-dev libegl1-mesa-dev libgles2-mesa-dev
  libegl-mesa0 libgl1-mesa-dri
  libopenal-dev libopenal1 libsndfile1-dev libx11-dev libxext-dev
  # window tests: a virtual X server and the input tool that drives it
  xvfb xdotool
)
if (($#)); then packages=("$@"); fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "deps: installing ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
