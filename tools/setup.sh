#!/usr/bin/env bash
# Installs everything the three builds and the two test suites need on Debian 12 (as root),
# then cross-builds libpng, libjpeg-turbo, libogg, libvorbis and GoogleTest for both MinGW-w64
# targets into a cache outside the work tree, beside two font files taken out of their packages,
# and builds the same four libraries natively with clang and the sanitizers for the fuzz targets.
# Each step checks first, so a set-up machine passes in seconds.
set -euo pipefail

DEPS_ROOT=${PELTO_DEPS:-/var/cache/pelto-deps}
ROOT=$(cd "$(dirname "$0")/.." && pwd)

PACKAGES=(
  ca-certificates git cmake ninja-build make g++ clang libclang-rt-14-dev dpkg-dev
  googletest libgtest-dev libbenchmark-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev liblz4-dev
  libpixman-1-dev libsdl2-dev libogg-dev libvorbis-dev vorbis-tools
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64
  binutils-mingw-w64-i686 libz-mingw-w64-dev nasm
  wine64 libwine fonts-wine xvfb xauth x11-utils xdotool imagemagick fonts-ipafont-gothic
  fonts-dejavu-core fonts-nanum
  libxrandr2 libxi6 libxrender1 libxcursor1 libxinerama1 libxcomposite1 libxxf86vm1
  libgl1 libgl1-mesa-dri pulseaudio pulseaudio-utils
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
)

log() { printf 'setup: %s\n' "$*"; }

install_packages() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Debian's source lists, so that apt-get source can fetch the libraries' sources.
enable_sources() {
  local src=/etc/apt/sources.list.d/pelto-deb-src.sources
  [ -f "$src" ] && return 0
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src"
  apt-get update -qq
}

# Unpacks the upstream tarball of a Debian source package into $1/src and echoes its folder.
fetch_source() {
  local package=$1 dir=$DEPS_ROOT/src/$1
  if [ ! -f "$dir/.unpacked" ]; then
    enable_sources
    rm -rf "$dir"; mkdir -p "$dir"
    (cd "$dir" && apt-get source --download-only -qq "$package" >/dev/null 2>&1 || true)
    local orig
    orig=$(ls "$dir"/*.orig.tar.* 2>/dev/null | head -n 1)
    if [ -z "$orig" ]; then
      # The newest version can be missing from the pool while an older one downloads whole.
      local v
      for v in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV); do
        (cd "$dir" && apt-get source --download-only -qq "$package=$v" >/dev/null 2>&1 || true)
        orig=$(ls "$dir"/*.orig.tar.* 2>/dev/null | head -n 1)
        [ -n "$orig" ] && break
      done
    fi
    [ -n "$orig" ] || { log "could not download the source of $package"; exit 1; }
    mkdir -p "$dir/src"
    tar -xf "$orig" -C "$dir/src" --strip-components=1
    touch "$dir/.unpacked"
  fi
  echo "$dir/src"
}

cross_build() { # name triplet source-dir cmake-args...
  local name=$1 triplet=$2 srcdir=$3; shift 3
  local prefix=$DEPS_ROOT/$triplet stamp=$DEPS_ROOT/$triplet/.built-$name
  [ -f "$stamp" ] && return 0
  log "cross-building $name for $triplet"
  local build=$DEPS_ROOT/build/$triplet-$name
  rm -rf "$build"; mkdir -p "$build"
  cmake -S "$srcdir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$triplet.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >"$build.log" 2>&1 \
    && cmake --build "$build" -j"$(nproc)" >>"$build.log" 2>&1 \
    && cmake --install "$build" >>"$build.log" 2>&1 \
    || { log "building $name for $triplet failed; see $build.log"; exit 1; }
  rm -rf "$build"
  touch "$stamp"
}

# The picture and sound libraries as the fuzz targets link them (tests/fuzz/targets): built by
# clang with ASan, UBSan and libFuzzer's coverage, so that a fault inside them is caught and their
# branches steer the search. Only the libraries are built (no programs, tests or documentation),
# static, into $DEPS_ROOT/host-fuzz; zlib stays the system's. Two checks of UBSan are left out:
# libogg adds 0 to a null pointer and libvorbis shifts negative numbers left on every file, valid
# or not, which would end each run at its first input.
FUZZ_FLAGS="-g -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all"
FUZZ_FLAGS+=" -fno-sanitize=pointer-overflow,shift-base"

fuzz_build() { # name source-dir cmake-args...
  local name=$1 srcdir=$2; shift 2
  local prefix=$DEPS_ROOT/host-fuzz stamp=$DEPS_ROOT/host-fuzz/.built-$name
  [ -f "$stamp" ] && return 0
  log "building $name with the sanitizers for the fuzz targets"
  local build=$DEPS_ROOT/build/host-fuzz-$name target=()
  # libjpeg-turbo always builds its programs too: only its static library is built and copied.
  [ "$name" = libjpeg-turbo ] && target=(--target jpeg-static)
  rm -rf "$build"; mkdir -p "$build"
  cmake -S "$srcdir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_C_FLAGS="$FUZZ_FLAGS" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >"$build.log" 2>&1 \
    && cmake --build "$build" -j"$(nproc)" "${target[@]}" >>"$build.log" 2>&1 \
    || { log "building $name for the fuzz targets failed; see $build.log"; exit 1; }
  if [ "$name" = libjpeg-turbo ]; then
    mkdir -p "$prefix/lib" "$prefix/include"
    cp "$build/libjpeg.a" "$prefix/lib/"
    cp "$build/jconfig.h" "$srcdir/jpeglib.h" "$srcdir/jmorecfg.h" "$srcdir/jerror.h" \
      "$prefix/include/"
  else
    cmake --install "$build" >>"$build.log" 2>&1 \
      || { log "installing $name for the fuzz targets failed; see $build.log"; exit 1; }
  fi
  rm -rf "$build"
  touch "$stamp"
}

build_fuzz_dependencies() {
  local png jpeg ogg vorbis
  png=$(fetch_source libpng1.6)
  jpeg=$(fetch_source libjpeg-turbo)
  ogg=$(fetch_source libogg)
  vorbis=$(fetch_source libvorbis)
  fuzz_build libpng "$png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
  # Without the SIMD extensions every step of the decoder is C, and so instrumented.
  fuzz_build libjpeg-turbo "$jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=0
  fuzz_build libogg "$ogg" -DBUILD_SHARED_LIBS=OFF -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
  fuzz_build libvorbis "$vorbis" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
    -DOGG_ROOT="$DEPS_ROOT/host-fuzz"
}

build_dependencies() {
  local png jpeg ogg vorbis gtest=/usr/src/googletest triplet zlib
  png=$(fetch_source libpng1.6)
  jpeg=$(fetch_source libjpeg-turbo)
  ogg=$(fetch_source libogg)
  vorbis=$(fetch_source libvorbis)
  for triplet in x86_64-w64-mingw32 i686-w64-mingw32; do
    zlib=(-DZLIB_LIBRARY=/usr/$triplet/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$triplet/include)
    cross_build libpng "$triplet" "$png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
      -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF "${zlib[@]}"
    cross_build libjpeg-turbo "$triplet" "$jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
      -DWITH_TURBOJPEG=OFF -DWITH_SIMD=1
    cross_build libogg "$triplet" "$ogg" -DBUILD_SHARED_LIBS=OFF -DINSTALL_DOCS=OFF \
      -DBUILD_TESTING=OFF
    cross_build libvorbis "$triplet" "$vorbis" -DBUILD_SHARED_LIBS=OFF \
      -DOGG_ROOT="$DEPS_ROOT/$triplet"
    cross_build googletest "$triplet" "$gtest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
      -Dgtest_disable_pthreads=OFF
  done
}

# Font files that no package installs on the machine, so that loading them from a file is what
# makes them known: Comic Neue (the sprites example's panel names, the font-file tests) and
# Symbola (characters beyond U+FFFF). Taken out of Debian's packages without installing them.
fetch_font_files() {
  local fonts=$DEPS_ROOT/fonts
  [ -f "$fonts/.fetched" ] && return 0
  log "fetching font files"
  rm -rf "$fonts"; mkdir -p "$fonts/unpacked"
  (cd "$fonts" && apt-get download -qq fonts-comic-neue fonts-symbola >/dev/null 2>&1) \
    || { log "could not download the font packages"; exit 1; }
  local deb
  for deb in "$fonts"/*.deb; do dpkg-deb -x "$deb" "$fonts/unpacked"; done
  cp "$(find "$fonts/unpacked" -name ComicNeue-Regular.otf | head -n 1)" "$fonts/"
  cp "$(find "$fonts/unpacked" -name 'Symbola*.ttf' | head -n 1)" "$fonts/Symbola.ttf"
  rm -rf "$fonts/unpacked" "$fonts"/*.deb
  [ -f "$fonts/ComicNeue-Regular.otf" ] && [ -f "$fonts/Symbola.ttf" ] \
    || { log "the font packages did not hold the files"; exit 1; }
  touch "$fonts/.fetched"
}

install_packages
mkdir -p "$DEPS_ROOT"
build_dependencies
build_fuzz_dependencies
fetch_font_files
log "ready (dependencies in $DEPS_ROOT)"
