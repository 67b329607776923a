// Writing text into a caller's fixed buffer: what does not fit is cut, the text is terminated
// after every piece, and integers are written without the locale. Never allocates.
#ifndef VELT_FIXED_TEXT_H
#define VELT_FIXED_TEXT_H

#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// A text in buffer[0, capacity): at most capacity - 1 characters, and a terminating zero after
// the last one at all times, so that the buffer can be handed on as it is after any piece.
class FixedText {
public:
    // Room for every integer Number writes, in any base from 2 up, sign and terminating zero
    // included.
    static constexpr std::size_t NumberCapacity = 66;

    // Starts an empty text in buffer, which must hold at least one byte.
    FixedText(char* buffer, std::size_t capacity) noexcept : FixedText(buffer, capacity, 0) {}

    // Goes on with the used characters buffer already holds (fewer than capacity).
    FixedText(char* buffer, std::size_t capacity, std::size_t used) noexcept
        : buffer(buffer), capacity(capacity), used(used)
    {
        assert(capacity != 0 && used < capacity);
        buffer[used] = '\0';
    }

    std::string_view Text() const noexcept { return std::string_view(buffer, used); }
    std::size_t Size() const noexcept { return used; }
    // True while every piece so far fit whole.
    bool IsWhole() const noexcept { return whole; }

    FixedText& Append(std::string_view piece) noexcept
    {
        const std::size_t room = capacity - 1 - used;
        const std::size_t count = piece.size() <= room ? piece.size() : room;
        if (count != 0)
            std::memcpy(buffer + used, piece.data(), count);
        whole = whole && count == piece.size();
        used += count;
        buffer[used] = '\0';
        return *this;
    }

    FixedText& Put(char c) noexcept
    {
        if (used + 1 < capacity)
            buffer[used++] = c;
        else
            whole = false;
        buffer[used] = '\0';
        return *this;
    }

    // The integer in decimal, or in another base from 2 to 36 (16 for a bit pattern: pass it
    // unsigned, as "ffffffff" for -1 in 32 bits).
    FixedText& Number(std::int64_t value, int base = 10) noexcept
    {
        char digits[NumberCapacity];
        const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value, base);
        return Append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
    }

    // Puts context in front of the text, cutting the text's end where both do not fit.
    FixedText& Prepend(std::string_view context) noexcept
    {
        const std::size_t room = capacity - 1;
        const std::size_t count = context.size() <= room ? context.size() : room;
        const std::size_t kept = used + count <= room ? used : room - count;
        if (kept != 0)
            std::memmove(buffer + count, buffer, kept);
        if (count != 0)
            std::memcpy(buffer, context.data(), count);
        whole = whole && count == context.size() && kept == used;
        used = kept + count;
        buffer[used] = '\0';
        return *this;
    }

private:
    char* buffer;
    std::size_t capacity;
    std::size_t used;
    bool whole = true;
};

#endif // VELT_FIXED_TEXT_H
