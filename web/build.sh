#!/usr/bin/env bash
# Builds the calculator into $BUILD/web (default build/web): the library compiled from src/
# by em++ through the project's CMake (in $BUILD/wasm), the module velbrook.js linked from
# it with the bindings of web/binding.cpp, and the page around a second, classic-script link
# of the same library that its Web Worker runs.
#
# With --tests it also builds, for web/test.sh, GoogleTest (from Debian's sources in
# /usr/src/googletest) and the native suite for WebAssembly, and the call driver
# web/tests/calls.cpp both with em++ and, against $BUILD/native, with the host compiler.
#
# Usage: BUILD=build JOBS=4 bash web/build.sh [--tests]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(mkdir -p "${BUILD:-build}" && cd "${BUILD:-build}" && pwd)
jobs=${JOBS:-4}
with_tests=0
[ "${1:-}" = "--tests" ] && with_tests=1

# Debian's emscripten runs its JavaScript tools with node and expects to find their
# packages (acorn) in /usr/share/nodejs, where a node from elsewhere does not look.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
toolchain=$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake
# Programs built for node run under it. Node's own fetch cannot read the file system, so
# the loader of an executable with its .wasm beside it is told to read the file instead.
emulator="$(command -v node);--no-experimental-fetch"

gtest_prefix=$build/wasm-gtest/prefix
if [ $with_tests = 1 ] && [ ! -f "$gtest_prefix/lib/libgtest.a" ]; then
  cmake -S /usr/src/googletest -B "$build/wasm-gtest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_GMOCK=OFF \
    -Dgtest_disable_pthreads=ON > "$build/wasm-gtest.log"
  cmake --build "$build/wasm-gtest" -j "$jobs" >> "$build/wasm-gtest.log"
  cmake --install "$build/wasm-gtest" >> "$build/wasm-gtest.log"
fi

# The library (and with --tests the native suite), from the project's own CMakeLists. The
# suite reads its reference table from the source tree: NODERAWFS gives it node's file
# system.
testing=OFF
[ $with_tests = 1 ] && testing=ON
cmake -S . -B "$build/wasm" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" -DCMAKE_BUILD_TYPE=Release -DVELBROOK_WERROR=ON \
  -DBUILD_TESTING=$testing -DCMAKE_PREFIX_PATH="$gtest_prefix" -DCMAKE_FIND_ROOT_PATH="$gtest_prefix" \
  "-DCMAKE_EXE_LINKER_FLAGS=-sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1" > "$build/wasm-configure.log"
targets=(velbrook_land)
[ $with_tests = 1 ] && targets+=(native_tests)
cmake --build "$build/wasm" -j "$jobs" --target "${targets[@]}"
library=$build/wasm/libland.a

# The module: the wasm is embedded (SINGLE_FILE), so that one file loads anywhere, node
# included, with no second request and no loader option. Node takes the same path as a
# browser: the loader's node branch is written for CommonJS and fails inside an ES module.
compile=(em++ -std=c++17 -O2 -Wall -Wextra -Werror -I"$root/src" "$root/web/binding.cpp"
         "$library" --bind -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0 -sSINGLE_FILE=1
         -sMODULARIZE=1 -sEXPORT_NAME=createVelbrook)
mkdir -p "$build/web"
"${compile[@]}" -sEXPORT_ES6=1 -sENVIRONMENT=web,worker -o "$build/web/velbrook.js"
# The same link as a classic script for the page's worker: a page opened from a file may
# not load ES modules, nor start a worker from a file, so the worker is started from a
# blob of its whole source.
"${compile[@]}" -sENVIRONMENT=worker -o "$build/wasm/velbrook-classic.js"

version=$(sed -n 's/^Version:[[:space:]]*//p' DESCRIPTION)
node web/assemble.mjs "$build/wasm/velbrook-classic.js" "$build/web" "$version"

if [ $with_tests = 1 ]; then
  mkdir -p "$build/web-test"
  em++ -std=c++17 -O2 -Wall -Wextra -Werror -I"$root/src" "$root/web/tests/calls.cpp" "$library" \
    -sALLOW_MEMORY_GROWTH=1 -o "$build/web-test/calls.js"
  "${CXX:-g++}" -std=c++17 -O2 -Wall -Wextra -Werror -I"$root/src" "$root/web/tests/calls.cpp" \
    "$build/native/libland.a" -o "$build/web-test/calls-native"
fi
