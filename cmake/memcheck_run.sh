# Runs a test program under valgrind (the command after the log folder, which writes one log
# per process into that folder) and fails when the program fails or when any process it
# started had a valgrind error: a started program's findings are in its own log, whatever
# its exit code told the test.
# Usage: sh memcheck_run.sh LOG_FOLDER VALGRIND_COMMAND...
logs=$1
shift
rm -rf "$logs" && mkdir -p "$logs" || exit 1

"$@"
status=$?

for report in "$logs"/*.valgrind; do
    [ -e "$report" ] || continue
    if grep -qE 'ERROR SUMMARY: [1-9]' "$report"; then
        echo "valgrind errors in $report:"
        cat "$report"
        status=1
    fi
done
echo "valgrind memcheck: $(ls "$logs" | wc -l) processes checked, logs in $logs"
exit "$status"
