#!/usr/bin/env bash
# The main job: installs what is missing, builds the module and the console host, and
# shows what the module offers.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
. scripts/lib.sh
need_build_packages
cmake --preset default >/dev/null
cmake --build --preset default --target veltmod_dal_HolbrinNI6501 velthost >/dev/null
build/default/tools/velthost build/default/module/veltmod_dal_HolbrinNI6501.so
