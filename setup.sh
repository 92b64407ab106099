#!/usr/bin/env bash
# Sets up a Debian 12 machine for Kestrelwick, builds it, and then either
# starts the field program or runs the tests.
#
#   ./setup.sh run        install, build the two programs, start Kestrelwick
#   ./setup.sh test       install, build, run every test (each fuzz target's
#                         seeds and saved crash inputs among them)
#   ./setup.sh build      install and build only
#   KW_SANITIZE=1 ./setup.sh test   the same under ASan and UBSan (build-asan/)
#   KW_WERROR=1 ./setup.sh test     a compiler warning fails the build (CI)
#   ThreadSanitizer over the instrument and receiver programs (build-tsan/):
#     cmake -S . -B build-tsan -G Ninja -DKW_TSAN=ON -DKW_BUILD_BENCH=OFF
#     cmake --build build-tsan --target platform_serial_tests gnss_tests totalstation_tests gnssui_tests
#     TSAN_OPTIONS="suppressions=$PWD/cmake/tsan.supp" ctest --test-dir build-tsan \
#       -R '^(platform_serial_tests|gnss_tests|totalstation_tests|gnssui_tests)[.]'
#   (only the four programs built there: the other CTest entries have no
#   program in build-tsan and would show as "Not Run")
set -euo pipefail

cd "$(dirname "$0")"
action="${1:-build}"

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libexpat1-dev nettle-dev
  shapelib libshp-dev python3-dbf gdal-bin libxml2-utils
  libcairo2-dev libpango1.0-dev libsdl2-dev fonts-dejavu-core fonts-dejavu-extra fonts-liberation
  xvfb xauth
  # apps/kestrelwick/drive-under-xvfb.sh: the program driven on a virtual
  # display, with screenshots of every step.
  xdotool imagemagick
  libjpeg62-turbo-dev libtiff-dev libexif-dev python3-ezdxf python3-gps
  libasound2-dev
  clang libclang-rt-14-dev mold
  rtklib
  libproj-dev proj-data proj-bin geographiclib-tools
  # CGAL: the reference triangulation of the surface tests and benchmark;
  # matplotlib's tricontour: the contour benchmark's baseline.
  libcgal-dev python3-matplotlib
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

build_dir=build
# Optimised as the program runs, with line tables only: a crash still names
# its file and line, and the build spends its time compiling rather than
# writing full debug information (a plain `cmake -B build` keeps -g).
cmake_flags=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
if [ "${KW_WERROR:-0}" = 1 ]; then
  cmake_flags+=(-DKW_WERROR=ON)
fi
if [ "${KW_SANITIZE:-0}" = 1 ]; then
  build_dir=build-asan
  cmake_flags+=(-DKW_SANITIZE=ON)
  # The test programs carry cmake/lsan.supp themselves (the font and text
  # libraries' process-wide caches), so nothing needs to be set here.
fi

cmake -S . -B "$build_dir" "${cmake_flags[@]}"
# The program needs only itself and Quorrin beside it; the tests need every
# test program and, since each benchmark also runs once as a test, the
# benchmarks: that is the whole build.
if [ "$action" = run ]; then
  cmake --build "$build_dir" --parallel "$(nproc)" --target kestrelwick quorrin
else
  cmake --build "$build_dir" --parallel "$(nproc)"
fi

case "$action" in
  run)
    exec "$build_dir/apps/kestrelwick/kestrelwick" "${@:2}"
    ;;
  test)
    # The fuzz targets' seeds and crash inputs are replayed as tests; real
    # fuzzing is fuzz/run.sh (see fuzz/README.md).
    cd "$build_dir" && exec ctest --output-on-failure --parallel "$(nproc)" --timeout 600
    ;;
  build)
    ;;
  *)
    echo "usage: $0 [run|test|build]" >&2
    exit 2
    ;;
esac
