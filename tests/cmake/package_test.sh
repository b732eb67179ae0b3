#!/usr/bin/env bash
# The native library as a C++ user gets it. The project is configured with its tests off and
# installed into a temporary prefix; the small project in consumer/ is built against the
# installation with find_package(Velbrook), then against the source tree with
# add_subdirectory. Both builds must print Land's H(15, 0.4272, 0.05) to ten decimals,
# 1.9937029803 (the native tests check H itself; here the point is that each consumer
# compiles, links and runs the library), and neither may receive the project's tests, its
# test dependencies, its warning flags or its C++ standard. The package refuses a request for
# another minor version (before 1.0 a minor version may change the interface), and a project
# that adds the source tree keeps its own optimisation flags, for its targets and the library's.
# Usage: tests/cmake/package_test.sh [JOBS]
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
consumer=$src/tests/cmake/consumer
jobs=${1:-2}
work=$(mktemp -d "${TMPDIR:-/tmp}/velbrook-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

expected=1.9937029803
version=$(sed -n 's/^Version:[[:space:]]*//p' "$src/DESCRIPTION" | tr - .)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# Runs a command quietly; shows its output and stops if it fails.
run() {
  if ! "$@" > "$work/log" 2>&1; then
    cat "$work/log" >&2
    echo "FAIL: $*" >&2
    exit 1
  fi
}
# Runs a command that must fail with a message matching the pattern $1.
run_refused() {
  local pattern=$1
  shift
  if "$@" > "$work/log" 2>&1; then
    fail "expected to fail, but succeeded: $*"
  elif ! grep -q -E "$pattern" "$work/log"; then
    cat "$work/log" >&2
    fail "failed without the expected message '$pattern': $*"
  fi
}
# The compile command of the source file whose path matches $2, from the compile database.
compile_line() { grep -E "\"command\": .* -c [^ ]*$2\"" "$1/compile_commands.json" || true; }
lacks_test_dependencies() {
  if grep -q -i -E "^(gtest|benchmark)" "$1/CMakeCache.txt"; then
    fail "$2: GoogleTest or Google Benchmark was looked for"
  fi
}
test_count() { (cd "$1" && ctest -N | sed -n 's/^Total Tests: //p'); }

# What a consumer's build must show, whichever way it found the library.
check_consumer() {
  local dir=$1 how=$2 out line
  out=$("$dir/land")
  [ "$out" = "$expected" ] || fail "$how: the consumer printed '$out', not $expected"
  [ "$(test_count "$dir")" = 1 ] ||
    fail "$how: the consumer's CTest lists $(test_count "$dir") tests, not its own one"
  lacks_test_dependencies "$dir" "$how"
  line=$(compile_line "$dir" /consumer/main.cpp)
  [ -n "$line" ] || fail "$how: no compile command for the consumer's main.cpp"
  case "$line" in
    *-Werror* | *-Wall* | *-Wextra* | *-fsanitize*)
      fail "$how: the library's flags reached the consumer: $line" ;;
  esac
  case "$line" in
    *-std=c++11* | *-std=gnu++11*) ;;
    *) fail "$how: the consumer is not compiled with its own C++ standard: $line" ;;
  esac
}

# 1. Configure without tests, build and install.
run cmake -S "$src" -B "$work/lib" -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX="$work/prefix"
lacks_test_dependencies "$work/lib" "the build with BUILD_TESTING=OFF"
run cmake --build "$work/lib" -j "$jobs"
[ "$(test_count "$work/lib")" = 0 ] || fail "tests are registered with BUILD_TESTING=OFF"
run cmake --install "$work/lib"
headers=$(cd "$work/prefix/include" && find . -type f | sort)
[ "$headers" = "./velbrook/land.h" ] ||
  fail "installed headers are '$headers', not the public header alone"
for file in libland.a cmake/Velbrook/VelbrookConfig.cmake cmake/Velbrook/VelbrookConfigVersion.cmake; do
  compgen -G "$work/prefix/lib*/$file" > /dev/null || fail "$file is not installed"
done

# 2. The consumer finds the installed package, of the version DESCRIPTION gives.
run cmake -S "$consumer" -B "$work/found" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DVELBROOK_WANTED_VERSION="$version" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
grep -q -F -x -- "-- Velbrook version $version" "$work/log" ||
  fail "find_package did not report version $version"
run cmake --build "$work/found" -j "$jobs"
check_consumer "$work/found" "find_package"
# An older minor version and a newer one are both refused (1.0 would be refused as well).
major=${version%%.*}
minor=$(cut -d. -f2 <<< "$version")
if [ "$minor" -gt 0 ]; then older="$major.$((minor - 1))"; else older="$((major - 1)).0"; fi
for wanted in "$older" "$major.$((minor + 1))"; do
  run_refused "compatible with requested version \"$wanted\"" \
    cmake -S "$consumer" -B "$work/refused" -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DVELBROOK_WANTED_VERSION="$wanted"
  rm -rf "$work/refused"
done

# 3. The consumer adds the source tree, in a release build with optimisation flags of its own
#    (a marker definition shows them on each compile line).
own_flags="-O1 -DCONSUMER_OWN_RELEASE_FLAGS"
run cmake -S "$consumer" -B "$work/added" -DVELBROOK_SOURCE_DIR="$src" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="$own_flags" \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
run cmake --build "$work/added" -j "$jobs"
check_consumer "$work/added" "add_subdirectory"
for file in /consumer/main.cpp "/src/[a-z_]+\\.cpp"; do
  while read -r line; do
    case "$line" in
      *"$own_flags"*) ;;
      *) fail "add_subdirectory: a compile command without the consumer's own '$own_flags': $line" ;;
    esac
    case "$line" in
      *-O2* | *-O3*) fail "add_subdirectory: the library's optimisation reached the build: $line" ;;
    esac
  done <<< "$(compile_line "$work/added" "$file")"
done
# The library's own sources keep their standard and, in someone else's build, no -Werror.
lib_lines=$(compile_line "$work/added" "/src/[a-z_]+\\.cpp")
[ -n "$lib_lines" ] || fail "add_subdirectory: no compile command for the library"
if grep -q -e -Werror <<< "$lib_lines"; then
  fail "add_subdirectory: the library is compiled with -Werror in the consumer's build"
fi
if grep -v -q -e -std=c++17 <<< "$lib_lines"; then
  fail "add_subdirectory: the library is not compiled as C++17"
fi
# Nor does the library add its install rules to a project that did not ask for them.
run cmake --install "$work/added" --prefix "$work/added_prefix"
[ ! -e "$work/added_prefix" ] || [ -z "$(find "$work/added_prefix" -type f)" ] ||
  fail "add_subdirectory: installing the consumer installs the library"

if [ "$failures" -ne 0 ]; then
  echo "package test: $failures failure(s)" >&2
  exit 1
fi
echo "package test: find_package and add_subdirectory consumers print $expected; version $version"
