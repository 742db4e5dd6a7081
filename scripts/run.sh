#!/usr/bin/env bash
# Builds Quorvel in build/ and starts it in the current X11 session; with
# --configure-only it only configures build/. scripts/test.sh builds in folders of its
# own, so the two scripts can run in either order in one checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
# Every option this build depends on is set, whatever the folder was configured with before.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_BUILD_TESTS=OFF \
  -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_SANITIZE=OFF -DQUORVEL_CORE_ONLY=OFF
if [ "${1-}" = --configure-only ]; then exit 0; fi
# set -e: a failed build ends the script here, before the program would start.
cmake --build build --target quorvel
echo "Quorvel was built in $PWD/build/app/quorvel; starting it."
exec build/app/quorvel "$@"
