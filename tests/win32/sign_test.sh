#!/usr/bin/env bash
# Signing the Windows saver as a configured build does (platform/win32/sign.cmake), with a throw-away certificate:
# the signed copy verifies against that certificate, the unsigned file does not, and a wrong password fails the
# signing and leaves the file as it was. Usage: sign_test.sh SOURCE_DIR WINDOWS_BUILD
set -u
source_dir="$1"
build="$2"
program="$build/vellomar.scr"
source "$source_dir/tests/lib.sh"
if ! command -v osslsigncode >/dev/null || ! command -v openssl >/dev/null; then
  echo "SKIP: osslsigncode or openssl is not installed (bash .ci/deps installs them)"
  exit 77
fi

cd "$work" || exit 1
openssl req -x509 -newkey rsa:2048 -keyout key.pem -out cert.pem -days 2 -nodes -subj "/CN=Vellomar test signing" \
  -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" >/dev/null 2>&1 ||
  { echo "FAIL: no throw-away certificate"; exit 1; }
printf 'throw-away\n' >pass.txt
openssl pkcs12 -export -out cert.pfx -inkey key.pem -in cert.pem -passout file:pass.txt || exit 1

verifies() { osslsigncode verify -CAfile cert.pem -in "$1" >verify.out 2>&1 && grep -q 'Signature verification: ok' verify.out; }

cp "$program" signed.scr
cmake -DFILE=signed.scr -DPFX=cert.pfx -DPASSWORD_FILE=pass.txt -P "$source_dir/platform/win32/sign.cmake" >sign.out 2>&1 ||
  fail "signing failed: $(cat sign.out)"
verifies signed.scr || fail "the signed saver does not verify: $(cat verify.out)"
grep -q 'Message digest algorithm *: SHA256' verify.out || fail "the signature is not SHA-256: $(grep -i digest verify.out)"
verifies "$program" && fail "the unsigned saver verifies"

cp "$program" wrong.scr
printf 'not the password\n' >wrong.txt
cmake -DFILE=wrong.scr -DPFX=cert.pfx -DPASSWORD_FILE=wrong.txt -P "$source_dir/platform/win32/sign.cmake" >sign.out 2>&1 &&
  fail "a wrong password signed the saver"
cmp -s wrong.scr "$program" || fail "a failed signing changed the file"
[ ! -e wrong.scr.signing ] || fail "a failed signing left its temporary"
finish signing
