#!/usr/bin/env bash
# Signs Setup.exe on a copy of a medium with a key and a certificate made for the run (and
# deleted after it), checks the signature with osslsigncode and mkmedium check, and plays a
# scenario against the signed program under Wine: a signed Setup.exe still starts and runs.
#
#   run-signed-wine.sh MKMEDIUM SETUP_EXE DRIVER_EXE SCENARIO MEDIUM_DIR SHOTS_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
[ $# = 6 ] || { echo "usage: run-signed-wine.sh MKMEDIUM SETUP_EXE DRIVER_EXE SCENARIO MEDIUM_DIR SHOTS_DIR" >&2; exit 2; }
mkmedium=$1 setup_exe=$2 driver_exe=$3 scenario=$4 medium=$5 shots=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 077
head -c 24 /dev/urandom | base64 > "$work/password"
openssl req -x509 -newkey rsa:2048 -days 2 -subj "/CN=Throwaway signer" \
  -keyout "$work/key.pem" -out "$work/cert.pem" -passout "file:$work/password" 2>/dev/null
mkdir "$work/medium"
cp -R --preserve=timestamps "$medium/." "$work/medium/"
cp "$setup_exe" "$work/medium/Setup.exe"

"$mkmedium" sign "$work/medium" --key "$work/key.pem" --cert "$work/cert.pem" \
  --password-file "$work/password"
osslsigncode verify -CAfile "$work/cert.pem" -in "$work/medium/Setup.exe" >"$work/verify.log" 2>&1 ||
  { cat "$work/verify.log" >&2; echo "run-signed-wine.sh: the signed Setup.exe does not verify" >&2; exit 1; }
check=$("$mkmedium" check "$work/medium" --ca "$work/cert.pem" || true)
if grep -q "Setup.exe" <<<"$check"; then
  echo "$check" >&2
  echo "run-signed-wine.sh: mkmedium check reports the signed Setup.exe" >&2
  exit 1
fi
echo "signed and verified: $(stat -c %s "$work/medium/Setup.exe") bytes"

bash "$top/tools/run-scenario-wine.sh" --setup "$work/medium/Setup.exe" --driver "$driver_exe" \
  --shots "$shots" "$scenario" "$work/medium"
