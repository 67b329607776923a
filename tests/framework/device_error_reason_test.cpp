// DeviceErrorReason at the edge of its buffer: appended, numbered, folded and prefixed to one
// short of its capacity, to it and far past it. A zero written one byte too far lands in the
// object's own count, which only the length shows, or past the object, in the guard bytes.
#include "device_error_reason.h"
#include "text_edges.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs a table of edits on a guarded reason and compares the result with the text an unlimited
// buffer would hold, cut to this length. One character of the capacity is kept for the terminating
// zero. Text past the edge is dropped from the end, whether it was appended or pushed out by a
// prefix, and later edits of a full reason must leave it intact.
constexpr std::size_t Room = DeviceErrorReason::Capacity - 1;

using GuardedReason = Guarded<DeviceErrorReason>;

TEST(DeviceErrorReasonEdges, NeverHoldsMoreThanTheHostCanShow)
{
    // Line breaks fold into "; ", or into a single space after a full stop. Cuts can fall inside a
    // piece: from Room - 3, the number -200279 leaves just "-20". A prefix wins over the old text:
    // "123456" before Room - 5 characters makes Room + 1, so the last 'b' is lost.
    const TextEdge<DeviceErrorReason> cases[] = {
        {"one short", [](DeviceErrorReason& r) { r.Record(Filled(Room - 1)); }, Filled(Room - 1)},
        {"full", [](DeviceErrorReason& r) { r.Record(Filled(Room)); }, Filled(Room)},
        {"one over", [](DeviceErrorReason& r) { r.Record(Filled(Room + 1)); }, Filled(Room + 1)},
        {"far over", [](DeviceErrorReason& r) { r.Record(Filled(5000)); }, Filled(5000)},
        {"pieces into a full reason", [](DeviceErrorReason& r) { r.Record(Filled(Room - 1)).Append("bc").Append("d"); },
         Filled(Room - 1) + "bcd"},
        {"a number across the edge", [](DeviceErrorReason& r) { r.Record(Filled(Room - 3)).AppendNumber(-200279); },
         Filled(Room - 3) + "-200279"},
        {"a number into a full reason", [](DeviceErrorReason& r) { r.Record(Filled(Room)).AppendNumber(5); },
         Filled(Room)},
        {"a fold that fits", [](DeviceErrorReason& r) { r.Record(Filled(Room - 3)).Append("\r\nx"); },
         Filled(Room - 3) + "; x"},
        {"a fold of which only the semicolon fits",
         [](DeviceErrorReason& r) { r.Record(Filled(Room - 1)).Append("\nx"); }, Filled(Room - 1) + "; x"},
        {"a fold after a full stop at the edge",
         [](DeviceErrorReason& r) { r.Record(Filled(Room - 2) + ".").Append("\n\nx"); }, Filled(Room - 2) + ". x"},
        {"a fold into a full reason", [](DeviceErrorReason& r) { r.Record(Filled(Room)).Append("\nx"); }, Filled(Room)},
        {"a driver text of many lines far past the edge",
         [](DeviceErrorReason& r) {
             std::string lines;
             for (int i = 0; i < 300; ++i)
                 lines += "Line.\r\n";
             r.Record("NI-DAQmx error ").AppendNumber(-200279).Append(": ").Append(lines);
         },
         [] {
             // Starts with the first line already in place, so the loop adds the other 299, each
             // after the one space its line break folds into.
             std::string folded = "NI-DAQmx error -200279: Line.";
             for (int i = 1; i < 300; ++i)
                 folded += " Line.";
             return folded;
         }()},
        {"context before a short reason", [](DeviceErrorReason& r) { r.Record("reason").Prepend("context: "); },
         "context: reason"},
        {"context before a full reason", [](DeviceErrorReason& r) { r.Record(Filled(Room, 'b')).Prepend("context: "); },
         "context: " + Filled(Room, 'b')},
        {"context that fills the rest", [](DeviceErrorReason& r) { r.Record(Filled(Room - 5, 'b')).Prepend("12345"); },
         "12345" + Filled(Room - 5, 'b')},
        {"context one over the rest", [](DeviceErrorReason& r) { r.Record(Filled(Room - 5, 'b')).Prepend("123456"); },
         "123456" + Filled(Room - 5, 'b')},
        {"context longer than the buffer", [](DeviceErrorReason& r) { r.Record("b").Prepend(Filled(5000, 'c')); },
         Filled(5000, 'c') + "b"},
        {"context, then more at the edge",
         [](DeviceErrorReason& r) {
             // The prefix and "b" together make exactly Room characters, so the text and the
             // number appended next must both be dropped.
             r.Record("b").Prepend(Filled(Room - 1, 'c'));
             r.Append("de").AppendNumber(7);
         },
         Filled(Room - 1, 'c') + "bde7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedReason guarded;
        c.write(guarded.inner);
        EXPECT_TRUE(CutAt(guarded.inner.Text(), c.uncut, Room));
        // Checked besides the text, because a write past the object can leave the text itself
        // correct.
        EXPECT_TRUE(guarded.GuardsIntact());
    }
}

// A reason is recorded anew, whatever the last one left.
TEST(DeviceErrorReasonEdges, RecordAfterAFullReasonStartsOver)
{
    DeviceErrorReason reason;
    // Leaves the reason full, with a fold that found no room, so the next Record must reset the
    // length and any state of the fold.
    reason.Record(Filled(5000)).Append("\nmore");
    reason.Record("short");
    EXPECT_EQ(reason.Text(), "short");
    reason.Clear();
    EXPECT_TRUE(reason.IsEmpty());
    // A length of zero is not enough: a reader that takes the text as a C string needs the
    // terminator at the front.
    EXPECT_EQ(reason.Text().data()[0], '\0');
}

} // namespace
