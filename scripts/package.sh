#!/usr/bin/env bash
# Installs what is missing, builds Quillo and writes its Debian package,
# build/quillo_<version>_<architecture>.deb, then checks it (ctest -L package).
# Install it with `apt-get install ./build/quillo_*.deb`, remove it with `apt-get remove quillo`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh" dpkg-dev
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j"$(nproc)" --target package
cd "$root/build"
ctest --output-on-failure -L package
ls "$root"/build/quillo_*.deb
