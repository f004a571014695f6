#!/usr/bin/env bash
# Builds the Debian package from the package preset (prefix /usr, hardened) in build-package/
# and prints its name. With --check, lintian checks it (no error, no warning) and
# tests/e2e/package_e2e.sh installs it into a scratch folder, validates its desktop entry and
# AppStream metadata and starts the packaged program. With --install, apt installs it (as root,
# or through sudo).
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
check=false install=false
case ${1:-} in
  '') ;;
  --check) check=true ;;
  --install) install=true ;;
  *) echo "usage: package.sh [--check | --install]" >&2; exit 2 ;;
esac

cmake --preset package >/dev/null
cmake --build --preset package
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build-package/CPackConfig.cmake)
deb=build-package/velstora_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
(cd build-package && cpack -G DEB >cpack.log) || { cat build-package/cpack.log >&2; exit 1; }
[ -f "$deb" ] || { echo "package.sh: cpack wrote no $deb" >&2; exit 1; }
echo "$deb"
if $install; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # A path with a slash: apt takes the file, not a package of that name.
  "${sudo[@]}" apt-get install -y "./$deb"
  exit 0
fi
$check || exit 0

velstora_log "lintian $deb"
lintian --fail-on error,warning --info "$deb"
velstora_runtime_dir
bash tests/e2e/package_e2e.sh "$deb" build-package
