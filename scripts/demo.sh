#!/usr/bin/env bash
# The main job: installs what is missing, builds the module, the simulated driver and the
# console host, lists the module's catalogue, then drives HolbrinNI6501 by hand against the
# simulator and ends with a timing chart of port 1's lines from the simulator's VCD file,
# in the terminal and as an SVG picture beside it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
. scripts/lib.sh
need_build_packages
# Quiet while it works; the whole output when it fails.
quietly() {
    local output
    if ! output=$("$@" 2>&1); then
        echo "$output"
        echo "Failed: $*"
        return 1
    fi
}
quietly cmake --preset default
quietly cmake --build --preset default --target veltmod_dal_HolbrinNI6501 nicaiu velthost vcdchart

velthost=build/default/tools/velthost
vcdchart=build/default/tools/vcdchart
module=build/default/module/veltmod_dal_HolbrinNI6501.so
vcd=build/default/demo/HolbrinNI6501.vcd
svg=${vcd%.vcd}.svg
mkdir -p "$(dirname "$vcd")"
rm -f "$vcd" "$svg"

# Shows a command as a user would type it, then runs it.
show_and_run() {
    local word line='$'
    for word in "$@"; do
        case $word in *[[:space:]]*) line+=" '$word'" ;; *) line+=" $word" ;; esac
    done
    echo "$line"
    "$@"
}

# The module loads the driver library at run time: here the simulator, never NI's driver.
echo "\$ export VELT_DAQMX_LIBRARY=$root/build/default/sim/libnicaiu.so"
export VELT_DAQMX_LIBRARY="$root/build/default/sim/libnicaiu.so"
show_and_run "$velthost" "$module"

# One command per argument; velthost reads each back as one command line. The shutter
# stays open a fifth of a second, so the chart shows the pulse.
echo
echo "\$ export NICAIU_SIM_VCD=$vcd"
export NICAIU_SIM_VCD="$vcd"
show_and_run "$velthost" "$module" HolbrinNI6501 init show "set Value 421" "sleep 50" open "sleep 200" close state
unset NICAIU_SIM_VCD

echo
echo "What the lines of port 1 did, from the simulator's VCD file:"
show_and_run "$vcdchart" --svg "$svg" "$vcd"
echo
echo "The same chart as a picture: open $root/$svg in a browser;"
echo "the VCD file itself opens in a waveform viewer such as GTKWave."
