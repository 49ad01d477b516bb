#!/usr/bin/env bash
# Installs each Windows build into a prefix of its own and builds the README's program
# (examples/hello) out of tree against the installed package alone, its toolchain file among it:
# linked with the static library (Pelto::pelto) and with the DLL (Pelto::pelto_dll), the DLL where
# none of the static library's picture and sound libraries can be found. The win32 build takes
# part when it has been built (./test.sh builds it first). Also checks that the README shows the
# program as it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
hello=$root/examples/hello
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -DREADME="$root/README.md" -DFILES="$hello/main.c;$hello/CMakeLists.txt" \
  -P "$root/tests/package/readme_shows.cmake"

built=0
for preset in win64 win32; do
  case $preset in
    win64) triplet=x86_64-w64-mingw32 ;;
    win32) triplet=i686-w64-mingw32 ;;
  esac
  build=$root/build/$preset
  if [ ! -f "$build/engine/libpelto.a" ]; then
    echo "$preset: not built, left out"
    continue
  fi
  prefix=$work/$preset
  cmake --install "$build" --prefix "$prefix" >/dev/null
  for target in pelto pelto_dll; do
    source=$work/source-$preset-$target
    cp -r "$hello" "$source"
    sed -i "s/Pelto::pelto)/Pelto::$target)/" "$source/CMakeLists.txt"
    # The DLL's program is configured where the cross-built libraries are not to be found.
    deps=()
    [ "$target" = pelto_dll ] && deps=(env PELTO_DEPS="$work/no-dependencies")
    "${deps[@]}" cmake -S "$source" -B "$source/build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Pelto/toolchain-$triplet.cmake" \
      -DPelto_DIR="$prefix/lib/cmake/Pelto" >/dev/null
    cmake --build "$source/build" >/dev/null
    imports=$("$triplet-objdump" -p "$source/build/hello.exe" | grep 'DLL Name' || true)
    if [ "$target" = pelto_dll ] && ! grep -q 'pelto.dll' <<<"$imports"; then
      echo "$preset $target: hello.exe does not import pelto.dll"
      exit 1
    fi
    if [ "$target" = pelto ] && grep -q 'pelto.dll' <<<"$imports"; then
      echo "$preset $target: hello.exe imports pelto.dll"
      exit 1
    fi
    echo "$preset $target: built"
    built=$((built + 1))
  done
done
[ "$built" -gt 0 ]
