#!/usr/bin/env bash
# The main job: installs what is missing, builds the module, the simulated driver and the
# console host, lists the module's catalogue, then drives HolbrinNI6501 by hand against the
# simulator and shows from its VCD file which output lines went high and when.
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
quietly cmake --build --preset default --target veltmod_dal_HolbrinNI6501 nicaiu velthost

velthost=build/default/tools/velthost
module=build/default/module/veltmod_dal_HolbrinNI6501.so
vcd=build/default/demo/HolbrinNI6501.vcd
mkdir -p "$(dirname "$vcd")"
rm -f "$vcd"

echo "\$ $velthost $module"
"$velthost" "$module"

# One command per argument; velthost reads each back as one command line.
session=(init show "set Value 421" open close shutdown)
echo
printf '$ NICAIU_SIM_VCD=%s %s %s HolbrinNI6501' "$vcd" "$velthost" "$module"
for command in "${session[@]}"; do
    case $command in *" "*) printf " '%s'" "$command" ;; *) printf ' %s' "$command" ;; esac
done
echo
NICAIU_SIM_VCD="$vcd" "$velthost" "$module" HolbrinNI6501 "${session[@]}"

# The simulator records every change of a line level under a time stamp in microseconds.
echo
echo "Lines high over the session, from the simulator's VCD file:"
awk '
    /^\$scope module/ { scope = $3 }
    /^\$var/ { id[++count] = $4; split($5, part, "_"); port[$4] = scope "/" part[1]; line[$4] = substr(part[2], 5) }
    /^#/ { report(); time = substr($0, 2); changed = 0; next }
    /^[01]/ { level[substr($0, 2)] = substr($0, 1, 1); changed = 1 }
    END { report() }
    function report(    i, text, last) {
        if (!changed) return
        text = ""; last = ""
        for (i = 1; i <= count; ++i) {
            if (level[id[i]] != "1") continue
            text = text (port[id[i]] != last ? (text == "" ? "" : "  ") port[id[i]] " lines" : "") " " line[id[i]]
            last = port[id[i]]
        }
        printf "  %8d us  %s\n", time, (text == "" ? "none" : text)
    }' "$vcd"
echo "Open $root/$vcd in a waveform viewer (for example gtkwave) to see them."
