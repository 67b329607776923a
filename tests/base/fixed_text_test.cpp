// FixedText at the edges of its buffer: every way of writing (a piece, a character, a number,
// context in front) brought to one short of the capacity, to it, and far past it, with the
// buffer between guard bytes that a write one byte too far would change.
#include "fixed_text.h"
#include "text_edges.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr std::size_t Capacity = 1024;
// The longest text that fits: one of the 1024 bytes goes to the terminating zero, which leaves
// 1023 characters.
constexpr std::size_t Room = Capacity - 1;

using GuardedBuffer = Guarded<std::array<char, Capacity>>;

TEST(FixedTextEdges, CutsAtTheCapacityAndKeepsItsZeroInside)
{
    // Each case pairs a way of writing with the text it would give in an endless buffer, so the
    // loop can work out both the cut and the whole-or-not answer from uncut alone. For "a number
    // across the edge", 1020 characters are there already, so only "-21" of the number fits. With
    // "context one over the rest", 6 + 1018 characters make 1024: the context stays whole and the
    // last 'b' drops off the end.
    const TextEdge<FixedText> cases[] = {
        {"nothing", [](FixedText&) {}, ""},
        {"one short", [](FixedText& t) { t.Append(Filled(Room - 1)); }, Filled(Room - 1)},
        {"full", [](FixedText& t) { t.Append(Filled(Room)); }, Filled(Room)},
        {"one over", [](FixedText& t) { t.Append(Filled(Capacity)); }, Filled(Capacity)},
        {"far over", [](FixedText& t) { t.Append(Filled(5000)); }, Filled(5000)},
        {"pieces across the edge", [](FixedText& t) { t.Append(Filled(Room - 1)).Append("bc").Append("d"); },
         Filled(Room - 1) + "bcd"},
        {"characters up to and past the edge",
         [](FixedText& t) {
             // 1021 characters leave two places, so 'x' and 'y' are kept and 'z' is dropped.
             t.Append(Filled(Room - 2));
             for (const char c : std::string("xyz"))
                 t.Put(c);
         },
         Filled(Room - 2) + "xyz"},
        {"a character into a full text", [](FixedText& t) { t.Append(Filled(Room)).Put('x').Put('y'); },
         Filled(Room) + "xy"},
        {"a number across the edge", [](FixedText& t) { t.Append(Filled(Room - 3)).Number(-2147483648); },
         Filled(Room - 3) + "-2147483648"},
        {"context before a short text", [](FixedText& t) { t.Append("text").Prepend("context: "); }, "context: text"},
        {"context before a full text", [](FixedText& t) { t.Append(Filled(Room, 'b')).Prepend("context: "); },
         "context: " + Filled(Room, 'b')},
        {"context that fills the rest", [](FixedText& t) { t.Append(Filled(Room - 5, 'b')).Prepend("12345"); },
         "12345" + Filled(Room - 5, 'b')},
        {"context one over the rest", [](FixedText& t) { t.Append(Filled(Room - 5, 'b')).Prepend("123456"); },
         "123456" + Filled(Room - 5, 'b')},
        {"context longer than the buffer", [](FixedText& t) { t.Append("text").Prepend(Filled(5000, 'c')); },
         Filled(5000, 'c') + "text"},
        {"context before nothing", [](FixedText& t) { t.Prepend(Filled(Capacity, 'c')); }, Filled(Capacity, 'c')},
        {"a character after context that filled it",
         [](FixedText& t) { t.Append("b").Prepend(Filled(Room, 'c')).Put('x').Append("yz"); },
         Filled(Room, 'c') + "bxyz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh buffer for each case, so that a changed guard byte points to the write of this
        // case and not to an earlier one.
        GuardedBuffer buffer;
        FixedText text(buffer.inner.data(), Capacity);
        c.write(text);
        EXPECT_TRUE(CutAt(text.Text(), c.uncut, Room));
        // Exactly 1023 characters still count as whole; the answer turns false from 1024 on.
        EXPECT_EQ(text.IsWhole(), c.uncut.size() <= Room);
        EXPECT_TRUE(buffer.GuardsIntact());
    }
}

// The smallest buffer holds the terminating zero alone.
TEST(FixedTextEdges, ABufferOfOneByteStaysEmpty)
{
    // FixedText is told of one byte only, so the second '#' serves as the guard.
    char bytes[2] = {'#', '#'};
    FixedText text(bytes, 1);
    text.Append("a").Put('b').Number(7).Prepend("c");
    EXPECT_EQ(text.Size(), 0u);
    // An empty text is not whole here, because characters were dropped on the way.
    EXPECT_FALSE(text.IsWhole());
    EXPECT_EQ(bytes[0], '\0');
    EXPECT_EQ(bytes[1], '#');
}

// Continuing a text that is there already, as several writers taking turns on one buffer do.
TEST(FixedTextEdges, GoesOnFromTheTextItIsGiven)
{
    GuardedBuffer buffer;
    // This writer is gone at the end of the statement and leaves only its 1022 characters in the
    // buffer. The next one learns from its third argument where to go on, and has one place left:
    // 'x' fits, 'y' is lost.
    FixedText(buffer.inner.data(), Capacity).Append(Filled(Room - 1));
    FixedText text(buffer.inner.data(), Capacity, Room - 1);
    text.Append("xy");
    EXPECT_EQ(text.Text(), Filled(Room - 1) + "x");
    EXPECT_FALSE(text.IsWhole());
    EXPECT_TRUE(buffer.GuardsIntact());
}

TEST(FixedTextNumber, WritesIntegersWithoutTheLocaleInEveryRange)
{
    const struct {
        // 64 bits wide, so that unsigned 32-bit values stay positive: -200279 cast to 32 bits is
        // 4294767017, written as fffcf1a9. A negative value gets a minus sign in base 2 as well.
        std::int64_t value;
        int base;
        std::string text;
    } cases[] = {
        {0, 10, "0"},
        {-1, 10, "-1"},
        {std::numeric_limits<std::int32_t>::min(), 10, "-2147483648"},
        {std::numeric_limits<std::int32_t>::max(), 10, "2147483647"},
        {4294967295, 10, "4294967295"},
        {std::numeric_limits<std::int64_t>::min(), 10, "-9223372036854775808"},
        {static_cast<std::uint32_t>(-1), 16, "ffffffff"},
        {static_cast<std::uint32_t>(-200279), 16, "fffcf1a9"},
        {0, 16, "0"},
        {std::numeric_limits<std::int64_t>::min(), 2, "-1" + std::string(63, '0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The lowest 64-bit value in base 2 needs the most room: a sign, 64 digits and the zero,
        // 66 bytes in all. IsWhole below fails if NumberCapacity is smaller.
        char digits[FixedText::NumberCapacity];
        FixedText text(digits, sizeof digits);
        EXPECT_EQ(text.Number(c.value, c.base).Text(), c.text);
        EXPECT_TRUE(text.IsWhole());
    }
}

} // namespace
