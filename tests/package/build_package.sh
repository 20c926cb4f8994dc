#!/usr/bin/env bash
# Makes the Debian package of the build in BUILD_DIR into DEB_DIR, as `make package` does.
#   build_package.sh BUILD_DIR DEB_DIR
set -euo pipefail
rm -rf "$2"
cpack -G DEB --config "$1/CPackConfig.cmake" -B "$2" >"$2.log" 2>&1 || { cat "$2.log"; exit 1; }
ls "$2"/*.deb
