#!/usr/bin/env bash
# setup-sim run fails a scenario whose line does not hold and says which line and what it saw
# instead; a script with an error is refused before the setup starts.
# Usage: check-failures.sh SETUP-SIM MEDIUM_DIR
set -euo pipefail
sim=$1
medium=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# expect_failure SCRIPT-TEXT EXPECTED-LINE: the run fails and prints the line.
expect_failure() {
  rm -rf "$work/pc"
  "$sim" new "$work/pc" --medium "$medium"
  printf '%b' "$1" > "$work/script.scn"
  if "$sim" run "$work/pc" --script "$work/script.scn" > "$work/out" 2>&1; then
    fail "the run passed: $1"
  fi
  grep -qxF "$2" "$work/out" || fail "expected \"$2\", the run printed: $(cat "$work/out")"
}

expect_failure 'window 131\nclick 1\nwindow 135\nexpect 12324 "I A&gree"\n' \
  'FAILED line 4: expect 12324 "I A&gree": the control shows "&Next >"'
expect_failure 'window 131\nclick 1\nwindow 135\nclick 2\nwindow 136\n' \
  'FAILED line 5: window 136: a message box "Setup" "Are you sure you want to exit?" appeared, which no line expects'
expect_failure 'window 131\nclick 1\nwindow 136\n' \
  'FAILED line 3: window 136: window 102 "Programmer Control 7.2 Setup" page 135'
expect_failure 'window 131\nclick 2\nwindow 135\n' 'FAILED line 3: window 135: the setup has ended'
expect_failure 'window 131\nclick 1\nwindow 135\nend\n' \
  'FAILED line 4: end: the setup did not end; window 102 "Programmer Control 7.2 Setup" page 135'
expect_failure 'window 131\nclack 1\n' "setup-sim run: $work/script.scn: line 2: unknown action \"clack\""

# A script played out while the wizard is up passes; the setup is closed after it.
rm -rf "$work/pc"
"$sim" new "$work/pc" --medium "$medium"
printf 'window 131\nclick 1\nwindow 135\n' > "$work/script.scn"
"$sim" run "$work/pc" --script "$work/script.scn" > "$work/out" 2>&1 || fail "$(cat "$work/out")"
echo "scenario failures: ok"
