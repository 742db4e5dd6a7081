#!/usr/bin/env bash
# Builds everything and runs every test: core unit tests, adapter and widget tests,
# the X11 adapter tests and the end-to-end tests on a private Xvfb with openbox, then
# the core and widget tests again under ASan and UBSan.
# Its builds live in build-tests/ and build-sanitize/, apart from scripts/run.sh's build/,
# so the two scripts can run in either order in one checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh

jobs=$(nproc)
tests_dir=build-tests
sanitize_dir=build-sanitize

# Fails when a suite's program was not built: ctest would silently run fewer tests.
require_test_programs() {
  local dir=$1; shift
  local program
  for program in "$@"; do
    [ -x "$dir/tests/$program" ] || { echo "$dir/tests/$program was not built" >&2; exit 1; }
  done
}

# The number in one attribute of the <testsuite> element of ctest's JUnit report.
junit_count() {
  grep -o -m1 "[[:space:]]$1=\"[0-9]*\"" "$2" | tr -dc 0-9
}

tests_run=0
# Runs the tests of a build folder (with the ctest options given) and counts them.
# Fails when ctest finds no test, a test fails, or a test is skipped: every test runs here.
run_tests() {
  local dir=$1; shift
  local report="$PWD/$dir/ctest-junit.xml"
  rm -f "$report"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" --output-junit "$report" "$@"
  local total skipped
  total=$(junit_count tests "$report")
  skipped=$(junit_count skipped "$report")
  if [ -z "$total" ] || [ "$skipped" != 0 ]; then
    echo "$dir: ${skipped:-an unknown number of} tests did not run" >&2; exit 1
  fi
  tests_run=$((tests_run + total))
}

# Every option the tests depend on is set, whatever the folder was configured with before.
# Unoptimised: it builds in half the time, and the tests measure behaviour, not speed.
# Without debug information (-g0), which costs a quarter of the build and serves only a
# debugger: a failing test names its file and line itself.
# The benchmarks are built here too (they are not run), so that they keep compiling.
cmake -S . -B "$tests_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 \
  -DQUORVEL_BUILD_TESTS=ON -DQUORVEL_BUILD_BENCH=ON -DQUORVEL_SANITIZE=OFF -DQUORVEL_CORE_ONLY=OFF
cmake --build "$tests_dir" -j "$jobs"
require_test_programs "$tests_dir" core_tests desktop_tests ui_tests desktop_x11_tests e2e_tests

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

run_tests "$tests_dir"

# Only the two suites that run under the sanitizers are built there. With line tables
# (-g1), so that the sanitizers' reports name file and line.
cmake -S . -B "$sanitize_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DQUORVEL_BUILD_TESTS=ON -DQUORVEL_SANITIZE=ON -DQUORVEL_CORE_ONLY=OFF
cmake --build "$sanitize_dir" -j "$jobs" --target core_tests ui_tests
require_test_programs "$sanitize_dir" core_tests ui_tests
run_tests "$sanitize_dir" -L 'core|ui'

echo "Total: $tests_run passed, 0 failed"
