#!/usr/bin/env bash
# The project's test command: installs what is missing, then runs every test step in
# scripts/test-steps in order. Fails when any step fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
. scripts/lib.sh

failed=()
for step in scripts/test-steps/*.sh; do
    name=$(basename "$step" .sh)
    echo "=== $name"
    if ! ( . "$step" ); then
        failed+=("$name")
        echo "=== $name FAILED"
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "Failed steps: ${failed[*]}"
    exit 1
fi
echo "All test steps passed."
