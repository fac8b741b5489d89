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
throwaway_certificate . || { echo "FAIL: no throw-away certificate"; exit 1; }

verifies() { osslsigncode verify -CAfile cert.pem -in "$1" >verify.out 2>&1 && grep -q 'Signature verification: ok' verify.out; }

cp "$program" signed.scr
cmake -DFILE=signed.scr -DPFX=cert.pfx -DPASSWORD_FILE=pass.txt -P "$source_dir/platform/win32/sign.cmake" >sign.out 2>&1 ||
  fail "signing failed: $(cat sign.out)"
verifies signed.scr || fail "the signed saver does not verify: $(cat verify.out)"
grep -q 'Message digest algorithm *: SHA256' verify.out || fail "the signature is not SHA-256: $(grep -i digest verify.out)"
verifies "$program" && fail "the unsigned saver verifies"

# With SOURCE_DATE_EPOCH, as a release sets it, signing is the same bytes each time; removing the signature gives
# back the unsigned program, as a rebuilder compares them.
sign_dated() {
  cp "$program" "$1" && SOURCE_DATE_EPOCH=1700000000 cmake -DFILE="$1" -DPFX=cert.pfx -DPASSWORD_FILE=pass.txt \
    -P "$source_dir/platform/win32/sign.cmake" >sign.out 2>&1
}
sign_dated dated-1.scr && sleep 1.1 && sign_dated dated-2.scr || fail "signing with a date failed: $(cat sign.out)"
cmp -s dated-1.scr dated-2.scr || fail "signing at SOURCE_DATE_EPOCH twice gave two different programs"
cmp -s dated-1.scr signed.scr && fail "the signing time is not SOURCE_DATE_EPOCH's"
osslsigncode remove-signature -in dated-1.scr -out removed.scr >remove.out 2>&1 ||
  fail "osslsigncode remove-signature: $(cat remove.out)"
cmp -s removed.scr "$program" || fail "the program with its signature removed is not the unsigned program"

cp "$program" wrong.scr
printf 'not the password\n' >wrong.txt
cmake -DFILE=wrong.scr -DPFX=cert.pfx -DPASSWORD_FILE=wrong.txt -P "$source_dir/platform/win32/sign.cmake" >sign.out 2>&1 &&
  fail "a wrong password signed the saver"
cmp -s wrong.scr "$program" || fail "a failed signing changed the file"
[ ! -e wrong.scr.signing ] || fail "a failed signing left its temporary"

# The setup program, made as the build makes it with a certificate configured: it verifies, and a wrong password
# fails the build. (The uninstaller it writes is signed too; the windows_installer test checks it under Wine.)
if command -v makensis >/dev/null; then
  script="$build/platform/win32/installer/vellomar.nsi"
  make_setup() {
    makensis -V2 -WX -DOUTFILE="$work/$1" -DSIGN_PFX="$work/cert.pfx" -DSIGN_PASSWORD_FILE="$work/$2" "$script" \
      >makensis.out 2>&1
  }
  make_setup vellomar-signed-setup.exe pass.txt ||
    fail "the signed setup program could not be made: $(cat makensis.out)"
  # Dated at SOURCE_DATE_EPOCH, the signed setup program (the uninstaller inside signed too) is the same each time.
  for copy in 1 2; do
    sleep 1.1
    SOURCE_DATE_EPOCH=1700000000 make_setup "vellomar-dated-$copy-setup.exe" pass.txt ||
      fail "the setup program dated at SOURCE_DATE_EPOCH could not be made: $(cat makensis.out)"
  done
  cmp -s vellomar-dated-1-setup.exe vellomar-dated-2-setup.exe ||
    fail "two signed setup programs dated at SOURCE_DATE_EPOCH differ"
  verifies vellomar-signed-setup.exe || fail "the setup program does not verify: $(cat verify.out)"
  grep -q 'Message digest algorithm *: SHA256' verify.out ||
    fail "the setup program's signature is not SHA-256: $(grep -i digest verify.out)"
  version=$(sed -n 's/^project(vellomar VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
  verifies "$build/vellomar-$version-setup.exe" && fail "the unsigned build's setup program verifies"
  make_setup vellomar-wrong-setup.exe wrong.txt && fail "a wrong password made a setup program"
  [ ! -e vellomar-wrong-setup.exe ] || fail "a failed signing left an unsigned setup program"
else
  echo "note: makensis is not installed, the setup program's signing is not checked (bash .ci/deps installs nsis)"
fi
finish signing
