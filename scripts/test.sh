#!/usr/bin/env bash
# Builds everything and runs every test: core unit tests, adapter and widget tests,
# the X11 adapter tests and the end-to-end tests on a private Xvfb with openbox, then
# the core and widget tests again under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh

jobs=$(nproc)
# Unoptimised: it builds in half the time, and the tests measure behaviour, not speed.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build build -j "$jobs"

# A private X server for the tests that type keys and use the clipboard: Xvfb picks a
# free display number itself; openbox is the EWMH window manager the program expects.
x_log_dir=$(mktemp -d)
xvfb_pid=""
openbox_pid=""
stop_x_server() {
  for pid in $openbox_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$x_log_dir"
}
trap stop_x_server EXIT

show_x_logs() {
  echo "--- Xvfb:" >&2; cat "$x_log_dir/xvfb.log" >&2 || true
  echo "--- openbox:" >&2; cat "$x_log_dir/openbox.log" >&2 || true
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$x_log_dir/display" 2>"$x_log_dir/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$x_log_dir/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$x_log_dir/display" ]; then
  echo "Xvfb did not start" >&2; show_x_logs; exit 1
fi
export QUORVEL_TEST_DISPLAY=":$(head -n1 "$x_log_dir/display")"

DISPLAY="$QUORVEL_TEST_DISPLAY" openbox --sm-disable >"$x_log_dir/openbox.log" 2>&1 &
openbox_pid=$!
# openbox is ready once it names the current desktop on the root window.
for _ in $(seq 100); do
  DISPLAY="$QUORVEL_TEST_DISPLAY" xdotool get_desktop >/dev/null 2>&1 && break
  kill -0 "$openbox_pid" 2>/dev/null || break
  sleep 0.1
done
if ! DISPLAY="$QUORVEL_TEST_DISPLAY" xdotool get_desktop >/dev/null 2>&1; then
  echo "openbox did not start on $QUORVEL_TEST_DISPLAY" >&2; show_x_logs; exit 1
fi

ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON
cmake --build build-sanitize -j "$jobs" --target core_tests ui_tests
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -L 'core|ui'
