# A lab's setup check (velthost --check-setup) against the simulated driver, as a lab would run
# it: once with a good loopback of port 1 to port 0, once per wiring fault, and once with nothing
# wired. Each fault must be found and named, and only the good wiring may pass.
# Uses the default build of step 10.
need_build_packages || exit 1
build=$PWD/build/default
[ -x "$build/tools/velthost" ] || cmake --workflow --preset default || exit 1
export VELT_DAQMX_LIBRARY=$build/sim/libnicaiu.so
velthost=$build/tools/velthost
module=$build/module/veltmod_dal_HolbrinNI6501.so
loopback='Dev1/port1=Dev1/port0'

# NAME|WIRES|EXIT CODE|TEXT THE VERDICT MUST HOLD
cases=(
    "good wiring|$loopback|0|Verdict: ready: "
    "broken wire|$loopback,Dev1/port0/line2=broken|1|line 2 reads high whatever is driven"
    "line stuck low|$loopback,Dev1/port1/line7=low|1|line 7 stuck low"
    "wires crossed|$loopback,Dev1/port0/line3:4=broken,Dev1/port1/line3:4=Dev1/port0/line4:3|1|line 3 crossed with line 4"
    "lines shorted|$loopback,Dev1/port1/line5=Dev1/port1/line6|1|line 5 shorted with line 6"
    "nothing wired||1|no loopback from port1 to port0"
)

failed=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name wires expected verdict <<< "$entry"
    # No terminal on standard input: the check warns that it toggles the lines, and goes on
    # without asking.
    output=$(NICAIU_SIM_WIRES=$wires "$velthost" --check-setup "$module" 2>&1 </dev/null)
    code=$?
    found=$(printf '%s\n' "$output" | sed -n '/^Verdict:/,$p')
    if [ "$code" -eq "$expected" ] && [[ $output == *"$verdict"* ]]; then
        echo "ok: $name (exit $code)"
        printf '%s\n' "$found" | sed 's/^/    /'
    else
        echo "FAILED: $name: exit $code (expected $expected), verdict should hold \"$verdict\":"
        printf '%s\n' "$output" | sed 's/^/    /'
        failed=1
    fi
done
[ "$failed" -eq 0 ]
