#!/usr/bin/env bash
# Installs from Debian whatever the build and the tests need and is missing.
set -euo pipefail
pkgs=(g++ make cmake ninja-build pkg-config git
      qt6-base-dev libssl-dev openssl libzip-dev zlib1g-dev libdb5.3-dev db5.3-util
      googletest libgtest-dev libgmock-dev libbenchmark-dev
      nlohmann-json3-dev python3-jsonschema
      poppler-utils qpdf xvfb xauth unzip zip fonts-dejavu-core)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
