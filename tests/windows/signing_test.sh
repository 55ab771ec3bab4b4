#!/usr/bin/env bash
# The packages signed, with a throwaway certificate made here: a root
# certificate authority and a code-signing certificate from it (openssl,
# valid for a day, the key's password in a file), named to cpack by
# QUILLTHORN_SIGN_PKCS12 and QUILLTHORN_SIGN_PASSWORD_FILE. osslsigncode,
# trusting that authority alone, must accept: the installer; the MSI; every
# .exe and .dll of the zip and of the MSI; and, once the installer has
# installed them under Wine, every .exe and .dll of the install folder,
# Uninstall.exe and the uninstaller (Uninstall.dat) included.
# Usage: signing_test.sh BUILD FOLDER
#   BUILD   the build folder (build/windows), its programs built
#   FOLDER  where the signed packages go (made afresh)
# WINEPREFIX set (tests/windows/wine_prefix.sh); needs openssl,
# osslsigncode, msitools (msiextract) and unzip.
set -euo pipefail

build=$1
folder=$2
rm -rf "$folder"
mkdir -p "$folder/certificate" "$folder/unpacked"
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

# The throwaway authority and certificate.
certificate=$folder/certificate
cat >"$certificate/code-signing.cnf" <<'CONFIG'
[code_signing]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CONFIG
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Quillthorn test authority" \
    -keyout "$certificate/authority.key" -out "$certificate/authority.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=Velmorrow Productions, Oskavel LLC" \
    -keyout "$certificate/signer.key" -out "$certificate/signer.csr" 2>/dev/null
openssl x509 -req -days 1 -in "$certificate/signer.csr" -CA "$certificate/authority.pem" \
    -CAkey "$certificate/authority.key" -CAcreateserial -extfile "$certificate/code-signing.cnf" \
    -extensions code_signing -out "$certificate/signer.pem" 2>/dev/null
printf 'a throwaway password\n' >"$certificate/password"
openssl pkcs12 -export -inkey "$certificate/signer.key" -in "$certificate/signer.pem" \
    -certfile "$certificate/authority.pem" -passout "file:$certificate/password" -out "$certificate/signer.p12"

QUILLTHORN_SIGN_PKCS12=$certificate/signer.p12 QUILLTHORN_SIGN_PASSWORD_FILE=$certificate/password \
    cpack --config "$build/CPackConfig.cmake" -B "$folder/packages" >/dev/null
packages=("$folder"/packages/*-win64.exe "$folder"/packages/*-win64.msi "$folder"/packages/*-win64.zip)
for package in "${packages[@]}"; do
    [[ -f $package ]] || { echo "FAIL: no $package" >&2; exit 1; }
done
installer=${packages[0]} msi=${packages[1]} zip=${packages[2]}

verify() {
    osslsigncode verify -CAfile "$certificate/authority.pem" -in "$1" >"$folder/verify.log" 2>&1 ||
        { cat "$folder/verify.log" >&2; fail "$1 is not signed by the throwaway certificate"; }
}
verify_folder() {
    local file count=0
    while IFS= read -r -d '' file; do
        verify "$file"
        ((count += 1))
    done < <(find "$1" -type f \( -iname '*.exe' -o -iname '*.dll' -o -iname 'Uninstall.dat' \) -print0)
    ((count > 0)) || fail "no program in $1"
    echo "$count"
}

verify "$installer"
verify "$msi"
unzip -q "$zip" -d "$folder/unpacked/zip"
zip_files=$(verify_folder "$folder/unpacked/zip")
msiextract -C "$folder/unpacked/msi" "$msi" >/dev/null
msi_files=$(verify_folder "$folder/unpacked/msi")
installed=$folder/unpacked/installed
wine "$installer" /S "/D=$(winepath -w "$installed")" >/dev/null 2>&1 || fail "the signed installer exited with status $?"
[[ -f $installed/Uninstall.exe && -f $installed/Uninstall.dat ]] || fail "the signed installer installed no uninstaller"
installed_files=$(verify_folder "$installed")
wine "$installed/Uninstall.exe" /S >/dev/null 2>&1 || fail "the signed uninstaller exited with status $?"

((status == 0)) &&
    echo "signing: the installer, the MSI, and the $zip_files, $msi_files and $installed_files programs and DLLs of the zip, the MSI and the installed folder, all signed"
exit "$status"
