/* Writes bit patterns to the eight lines of port 1 of Dev1 through the driver calls the
   device makes, one pattern per argument (0 to 255, decimal or 0x hex; bit n drives line n).
   Without arguments it walks a high level from line 0 to line 7, then drives all lines low.
   Run it with NICAIU_SIM_VCD=port1.vcd to watch the lines in a waveform viewer. */
#include "daqmx_api.h"

#include <stdio.h>

static const char kLines[] = "Dev1/port1/line0:7";

/* The pattern in text, or -1: decimal or 0x hex, 0 to 255, read without the C locale's help. */
static int ParsePattern(const char* text)
{
    int base = 10;
    int value = 0;
    int digits = 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    for (; *text; ++text, ++digits) {
        int digit;
        if (*text >= '0' && *text <= '9')
            digit = *text - '0';
        else if (base == 16 && *text >= 'a' && *text <= 'f')
            digit = *text - 'a' + 10;
        else if (base == 16 && *text >= 'A' && *text <= 'F')
            digit = *text - 'A' + 10;
        else
            return -1;
        if (digit >= base || digits > 3)
            return -1;
        value = value * base + digit;
    }
    return digits > 0 && value <= 255 ? value : -1;
}

static int Check(DAQmxInt32 status, const char* call)
{
    char text[2048];
    if (status == 0)
        return 1;
    DAQmxGetExtendedErrorInfo(text, sizeof text);
    (void)fprintf(stderr, "%s returned %d:\n%s\n", call, (int)status, text);
    return status > 0; /* a warning lets the run go on */
}

int main(int argc, char** argv)
{
    static const int walk[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x00};
    int patterns[64];
    int count = 0;
    int ok = 1;
    int i;
    DAQmxTaskHandle task = NULL;

    if (argc - 1 > (int)(sizeof patterns / sizeof patterns[0])) {
        (void)fprintf(stderr, "usage: %s [PATTERN...] (at most 64 patterns, each 0 to 255)\n", argv[0]);
        return 2;
    }
    for (i = 1; i < argc; ++i) {
        patterns[count] = ParsePattern(argv[i]);
        if (patterns[count++] < 0) {
            (void)fprintf(stderr, "usage: %s [PATTERN...] (each 0 to 255, decimal or 0x hex)\n", argv[0]);
            return 2;
        }
    }
    if (count == 0) {
        for (i = 0; i < (int)(sizeof walk / sizeof walk[0]); ++i)
            patterns[count++] = walk[i];
    }

    ok = Check(DAQmxCreateTask("", &task), "DAQmxCreateTask");
    if (ok)
        ok = Check(DAQmxCreateDOChan(task, kLines, "", DAQmx_Val_ChanForAllLines), "DAQmxCreateDOChan");
    for (i = 0; ok && i < count; ++i) {
        DAQmxUInt8 data[8];
        int line;
        for (line = 0; line < 8; ++line)
            data[line] = (DAQmxUInt8)((patterns[i] >> line) & 1);
        ok = Check(DAQmxWriteDigitalLines(task, 1, 1, 10.0, DAQmx_Val_GroupByChannel, data, NULL, NULL),
                   "DAQmxWriteDigitalLines");
        if (ok)
            printf("%s <- 0x%02X\n", kLines, (unsigned)patterns[i]);
    }
    if (task) {
        Check(DAQmxStopTask(task), "DAQmxStopTask");
        Check(DAQmxClearTask(task), "DAQmxClearTask");
    }
    return ok ? 0 : 1;
}
