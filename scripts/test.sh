#!/usr/bin/env bash
# The project's test command: installs what is missing, then runs every test step in
# scripts/test-steps in order. Fails when any step fails. Prints each step's duration and
# processor time, and the total, so that a change that slows the command shows.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
. scripts/lib.sh

# Sets cpu to the processor seconds (user + system) of the finished processes this shell
# waited for; `times` answers for the shell it runs in, so never in a subshell.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpu_file=$work/times
export VELT_APT_STAMP=$work/apt-updated
read_cpu_seconds() {
    times > "$cpu_file"
    cpu=$(awk 'NR == 2 {
        total = 0
        for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); total += t[1] * 60 + t[2] }
        printf "%.0f\n", total }' "$cpu_file")
}

failed=()
summary=()
command_started=$SECONDS
for step in scripts/test-steps/*.sh; do
    name=$(basename "$step" .sh)
    echo "=== $name"
    started=$SECONDS
    read_cpu_seconds
    cpu_before=$cpu
    result=passed
    if ! ( . "$step" ); then
        failed+=("$name")
        result=FAILED
    fi
    read_cpu_seconds
    line=$(printf '%-16s %5d s  (processor %5d s)  %s' "$name" $((SECONDS - started)) $((cpu - cpu_before)) "$result")
    summary+=("$line")
    echo "=== $line"
done

echo "=== Durations"
printf '%s\n' "${summary[@]}"
read_cpu_seconds
printf '%-16s %5d s  (processor %5d s)\n' total $((SECONDS - command_started)) "$cpu"
if [ ${#failed[@]} -ne 0 ]; then
    echo "Failed steps: ${failed[*]}"
    exit 1
fi
echo "All test steps passed."
