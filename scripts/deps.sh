#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages kirsal needs to build and test, when
# missing, and those a script needs besides. Every script installs through
# this one, so that a fresh machine (CI's too) gets the same set.
#   deps.sh [extra packages...]
set -euo pipefail
packages=(cmake g++ make libicu-dev libgtest-dev libgmock-dev qt6-base-dev qt6-translations-l10n fonts-dejavu-core "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
