#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), then
# configures and builds the project into build/. Sourced by the run and
# test scripts; safe to run again.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

bash "$root/scripts/install-packages.sh"

# B2B_WARNINGS_AS_ERRORS=ON (CI) fails the build on any compiler warning.
options=(-DB2B_WARNINGS_AS_ERRORS="${B2B_WARNINGS_AS_ERRORS:-OFF}")
if command -v ccache >/dev/null; then
    options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$build/build.ninja" ] || [ -n "${B2B_WARNINGS_AS_ERRORS:-}" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
fi
cmake --build "$build" --parallel "$(nproc)"
