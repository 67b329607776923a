// Turns a fuzz input into a stream of small decisions: bytes, numbers, texts and choices
// from tables of telling values. An input that runs dry keeps answering zeros.
#ifndef VELT_FUZZ_INPUT_H
#define VELT_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    bool Empty() const { return position >= size; }

    std::uint8_t Byte() { return position < size ? data[position++] : 0; }

    bool Bool() { return (Byte() & 1u) != 0; }

    std::uint16_t U16() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }

    std::uint32_t U32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return value;
    }

    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

    // Eight input bytes as the bits of a double: every NaN, infinity and subnormal.
    double RawDouble()
    {
        std::uint64_t bits = U32();
        bits |= static_cast<std::uint64_t>(U32()) << 32;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    template <class T, std::size_t N>
    const T& Pick(const T (&table)[N])
    {
        return table[Byte() % N];
    }

    // Up to maxLength bytes taken as they are, zeros included; a length byte first.
    std::string Bytes(std::size_t maxLength)
    {
        std::size_t length = Byte();
        if (length > maxLength)
            length = maxLength;
        std::string text;
        while (text.size() < length && !Empty())
            text += static_cast<char>(Byte());
        return text;
    }

    // A short piece of the input repeated up to about length bytes: texts far longer
    // than any buffer at little input cost.
    std::string Repeated(std::size_t length)
    {
        std::string piece = Bytes(8);
        if (piece.empty())
            piece = "x";
        std::string text;
        while (text.size() < length)
            text += piece;
        return text;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

#endif // VELT_FUZZ_INPUT_H
