#!/usr/bin/env bash
# Installs what is missing, builds Quillo with its tests and tools, and runs every test but
# the Debian package's (label "package", run by `ctest -L package`).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j"$(nproc)"
cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -LE package -j"$(nproc)"
