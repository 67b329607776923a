// What the tests of fixed text buffers share: the object under test between guard bytes, and
// a table of ways to write with the text each should leave before the cut at the capacity.
#ifndef VELT_TEST_TEXT_EDGES_H
#define VELT_TEST_TEXT_EDGES_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

// All in one object, so that a write one byte past the object under test (which
// AddressSanitizer cannot see inside a larger one) changes a guard.

template <class Inner>
struct Guarded {
    static constexpr char Guard = '\xA5';
    char before[32];
    Inner inner{};
    char after[32];

    Guarded()
    {
        std::memset(before, Guard, sizeof before);
        std::memset(after, Guard, sizeof after);
    }

    ::testing::AssertionResult GuardsIntact() const
    {
        for (std::size_t i = 0; i < sizeof before; ++i) {
            if (before[sizeof before - 1 - i] != Guard)
                return ::testing::AssertionFailure() << "the byte " << i + 1 << " before the object was written";
            if (after[i] != Guard)
                return ::testing::AssertionFailure() << "the byte " << i << " after the object was written";
        }
        return ::testing::AssertionSuccess();
    }
};

inline std::string Filled(std::size_t length, char c = 'a') { return std::string(length, c); }

// One way of writing into a Writer, and the whole text it would write without a cut.
template <class Writer>
struct TextEdge {
    const char* name;
    std::function<void(Writer&)> write;
    std::string uncut;
};

// The text holds exactly the first room characters of uncut (all of it when it fits), and
// the zero that ends it follows inside the buffer.
inline ::testing::AssertionResult CutAt(std::string_view text, const std::string& uncut, std::size_t room)
{
    const std::string expected = uncut.substr(0, room);
    if (text.size() > room)
        return ::testing::AssertionFailure() << text.size() << " characters, beyond the room of " << room;
    if (text != expected)
        return ::testing::AssertionFailure() << "a text of " << text.size() << " characters where " << expected.size()
                                             << " were due, or other characters";
    if (text.data()[text.size()] != '\0')
        return ::testing::AssertionFailure() << "no zero after the text";
    return ::testing::AssertionSuccess();
}

#endif // VELT_TEST_TEXT_EDGES_H
