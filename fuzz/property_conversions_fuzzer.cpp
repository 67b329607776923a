// Fuzz target: the conversions of property values between text, integer and float, on the
// framework's property classes and property table directly.
//
// The C library's conversions serve as the reference where the framework promises to
// match them.
#include "fixed_text.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "number_text.h"
#include "property_table.h"
#include "velt_property.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <string>

namespace {

// Each group probes one boundary: the ends of the 32-bit range and one past them, a value too big
// even for 64 bits, halves of the fourth decimal, overflow and underflow of a double, and forms
// that stop being a number partway, such as "1e+" or "- 1".
const char* const Texts[] = {
    "0",
    "-0",
    "1",
    "-1",
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    "4294967296",
    "99999999999999999999",
    "0.00005",
    "0.00004999",
    "-0.00005",
    "1.23456789",
    "123456.78905",
    "1e308",
    "1.7976931348623157e308",
    "1.8e308",
    "-1e309",
    "4.9e-324",
    "2.2250738585072014e-308",
    "1e-400",
    "1e99999999999",
    "1e-99999999999",
    "0.0000000000000000000000000001e30",
    "  +12",
    "\t-7x",
    "1.",
    ".5",
    ".",
    "e5",
    "1e",
    "1e+",
    "inf",
    "nan",
    "0x1p3",
    "",
    " ",
    "- 1",
    "+-1",
    "1,5",
    "12345678901234567890e-10",
};
// Both -0.0 and values just outside the 32-bit range are here on purpose: 2147483647.5 and
// -2147483648.9 lie beyond the limits as doubles, yet truncate to INT32_MAX and INT32_MIN. NaN is
// not in the list, so it can only come from the raw doubles in Number.
const double Numbers[] = {
    0.0,          -0.0,         0.5,           -0.5,          0.00005,       -0.00005, 2147483647.0,
    2147483647.5, 2147483648.0, -2147483648.0, -2147483648.9, -2147483649.0, 1e300,    DBL_MAX,
    -DBL_MAX,     DBL_MIN,      DBL_TRUE_MIN,  HUGE_VAL,      -HUGE_VAL,
};

// The result may hold zero bytes when it comes from raw input. Callers pass it on through c_str(),
// so the conversions see only the part before the first zero.
std::string Text(FuzzInput& input)
{
    switch (input.Byte() % 4) {
    case 0:
        return input.Pick(Texts);
    case 1:
        // Two telling texts joined: a number with a tail, a sign before a number ...
        return std::string(input.Pick(Texts)) + input.Pick(Texts);
    case 2:
        // A listed text followed by a run of 0 to 599 characters, which reaches lengths that the
        // fixed list and the 80 raw bytes do not.
        return input.Pick(Texts) + input.Repeated(input.U16() % 600);
    default:
        return input.Bytes(80);
    }
}

double Number(FuzzInput& input) { return input.Bool() ? input.Pick(Numbers) : input.RawDouble(); }

// Compares bit patterns, so 0.0 and -0.0 differ, which == would not notice.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Seventeen significant digits identify any double exactly, so a failure message names the very
// value that caused it. The longest such text, like -1.7976931348623157e+308, is far below 64
// characters.
std::string Show(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The C library's reading of an integer, brought into the 32-bit range.
std::int32_t ReferenceInt32(const char* text)
{
    errno = 0;
    // On overflow strtoll returns the nearest 64-bit limit, so the comparisons below still pick
    // the right end: "99999999999999999999" becomes LLONG_MAX and then INT32_MAX. Text without
    // leading digits gives 0.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// Texts that are a plain decimal number in full, the only form where the C library's
// reading and ours must agree (ours stops at hexadecimal forms, "inf" and "nan").
bool IsPlainDecimal(const char* p)
{
    // The same characters that isspace accepts in the C locale, and so those strtod skips: the
    // space and the codes from tab to carriage return.
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    // One digit on either side of the point is enough, so "1." and ".5" pass while "." and "e5"
    // fail.
    bool digits = false;
    while (*p >= '0' && *p <= '9') {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') {
            ++p;
            digits = true;
        }
    }
    if (!digits)
        return false;
    // An exponent mark must be followed by a digit. strtod would read "1e" as 1 and leave the
    // rest, so such a text is not a number in full and is turned down here.
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (!(*p >= '0' && *p <= '9'))
            return false;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    // Any tail disqualifies the text. "0x1p3" stops at the x, "1,5" at the comma.
    return *p == '\0';
}

// The integer reading is compared for every text, because a partial number such as "\t-7x" has a
// defined result there (-7). The float reading is compared only where IsPlainDecimal holds.
void CheckTextConversions(const char* text)
{
    const std::int32_t integer = Velt::TextToInt32(text);
    Require(integer == ReferenceInt32(text), "text to integer reads as the C library does, saturated at 32 bits",
            std::string("'") + text + "' gave " + std::to_string(integer));

    const double number = Velt::TextToDouble(text);
    if (IsPlainDecimal(text)) {
        // Overflow and complete underflow are compared too: "-1e309" must give minus infinity, and
        // "1e-400" gives a zero, which the test below does not exempt. Only nonzero results
        // smaller than DBL_MIN are left out.
        const double reference = std::strtod(text, nullptr);
        // Subnormal results are the one place where the libraries may round differently
        // on underflow; every other result is the correctly rounded one.
        if (!(std::fabs(reference) < DBL_MIN && reference != 0.0))
            Require(Same(number, reference), "text to float reads a decimal as the C library does",
                    std::string("'") + text + "' gave " + Show(number) + ", expected " + Show(reference));
    } else {
        // Even the text "nan" must come back as something other than NaN.
        Require(!std::isnan(number), "text to float never gives NaN", text);
    }
}

// The formatters print as printf does with the format they stand for.
void CheckFormats(double number, std::int32_t integer)
{
    // The longest output is -DBL_MAX with four decimals: a sign, 309 digits, the point and 4
    // decimals, 315 characters plus the terminator. The reference buffer is larger than ours so
    // that the C library's text is not cut at the same length.
    char ours[Velt::NumberTextCapacity];
    char reference[Velt::NumberTextCapacity + 8];

    FixedText(ours, sizeof ours).Number(integer);
    std::snprintf(reference, sizeof reference, "%ld", static_cast<long>(integer));
    Require(std::strcmp(ours, reference) == 0, "FixedText::Number prints as %ld", ours);

    FixedText(ours, sizeof ours).Number(static_cast<std::uint32_t>(integer), 16);
    // The cast goes through the 32-bit unsigned type first. With a 64-bit long, converting -1
    // directly would print sixteen f digits instead of the eight expected.
    std::snprintf(reference, sizeof reference, "%lx", static_cast<unsigned long>(static_cast<std::uint32_t>(integer)));
    Require(std::strcmp(ours, reference) == 0, "FixedText::Number prints a 32-bit pattern as %lx", ours);

    Velt::FormatFixed(number, 4, ours);
    std::snprintf(reference, sizeof reference, "%.4f", number);
    Require(std::strcmp(ours, reference) == 0, "FormatFixed prints as %.4f",
            std::string(ours) + " versus " + reference);

    Velt::FormatTwoSignificant(number, ours);
    std::snprintf(reference, sizeof reference, "%.2g", number);
    Require(std::strcmp(ours, reference) == 0, "FormatTwoSignificant prints as %.2g",
            std::string(ours) + " versus " + reference);

    // NaN has to be tested first, since it fails both range comparisons and would otherwise reach
    // the static_cast, which is undefined for it. The two range tests then leave only values whose
    // truncation fits: -0.5 gives 0, for example.
    const std::int32_t truncated = Velt::TruncateToInt32(number);
    if (std::isnan(number))
        Require(truncated == 0, "NaN truncates to 0");
    else if (number >= 2147483647.0)
        Require(truncated == INT32_MAX, "large values saturate", Show(number));
    else if (number <= -2147483648.0)
        Require(truncated == INT32_MIN, "small values saturate", Show(number));
    else
        Require(truncated == static_cast<std::int32_t>(std::trunc(number)), "in range truncates toward zero",
                Show(number));
}

// A property's value seen every way: text, integer and float must tell the same story.
void CheckInteger(const Velt::IntegerProperty& property)
{
    std::string text;
    std::int32_t integer = 0;
    double number = 0.0;
    property.GetText(text);
    property.GetLong(integer);
    property.GetDouble(number);
    // strtoll sets errno on overflow but never clears it, so a stale value from earlier would look
    // like a failure here.
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    Require(errno == 0 && parsed >= INT32_MIN && parsed <= INT32_MAX, "an integer never leaves the 32-bit range", text);
    Require(parsed == integer && number == static_cast<double>(integer), "an integer reads the same every way", text);
}

void CheckFloat(const Velt::FloatProperty& property)
{
    std::string text;
    double number = 0.0;
    property.GetText(text);
    property.GetDouble(number);
    Require(std::isfinite(number), "a float property holds a finite value", text);

    // Its text written back stores the very same value, and prints the same.
    Velt::FloatProperty copy;
    // The copy has had no SetLimits call, so a range set on the original property plays no part in
    // whether the text is accepted.
    Require(copy.SetText(text.c_str()), "a float's own text is accepted back", text);
    double again = 0.0;
    std::string textAgain;
    copy.GetDouble(again);
    copy.GetText(textAgain);
    // Here == is used on the numbers, so the two zeros count as equal; the text comparison beside
    // it still demands identical output.
    Require(again == number && textAgain == text, "a float's text read back and written again stores the same value",
            text + " became " + textAgain);
}

// A name for the table: a short one, one it holds already, or any bytes (cut at a zero,
// as a C string is).
std::string TableName(FuzzInput& input, const std::set<std::string>& names)
{
    // Names that are easy to confuse: "I" and "i" differ only in case, two others only in their
    // last character, and one is empty.
    const char* const shortNames[] = {"I", "F", "S", "i", "", "Direct Digital Out 0", "Direct Digital Out 1"};
    switch (input.Byte() % 3) {
    case 0:
        return input.Pick(shortNames);
    case 1:
        // The check for an empty set also guards the remainder below from dividing by zero.
        if (!names.empty())
            return *std::next(names.begin(), static_cast<std::ptrdiff_t>(input.Byte() % names.size()));
        return std::string();
    default:
        return input.Bytes(24).c_str();
    }
}

// The table holds exactly the names created, finds each, lists them in byte order, and
// finds nothing else.
void CheckTable(const PropertyTable& table, const std::set<std::string>& names, const std::string& probe)
{
    Require(table.Count() == names.size(), "the table counts the names created");
    unsigned index = 0;
    for (const std::string& name : names) {
        // std::set orders strings by unsigned byte value, so walking it gives the expected order
        // directly: "I" comes before "i", and the empty name before both.
        const std::string* listed = table.NameAt(index++);
        Require(listed != nullptr && *listed == name, "the table lists its names in byte order", name);
        Require(table.Find(name.c_str()) != nullptr, "the table finds every name it holds", name);
    }
    // After the loop the index equals the number of names, the first position that must be empty.
    Require(table.NameAt(index) == nullptr, "no name past the count");
    // Cut at the first zero byte, because Find sees a C string. Otherwise a probe of "I", a zero
    // and more bytes would be found in the table but not in the set.
    const std::string probeName = probe.c_str();
    Require((table.Find(probeName.c_str()) != nullptr) == (names.count(probeName) != 0),
            "the table finds exactly the names it holds", probeName);
}

} // namespace

// Each input plays a sequence of operations on one set of properties and one table, created afresh
// here, so a result depends on that input alone. Values, limits and names carry over from step to
// step, which lets a later write meet a range set earlier.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    Velt::IntegerProperty integer;
    Velt::FloatProperty floating;
    Velt::StringProperty string;
    PropertyTable table;
    // The names the table must hold, in the byte order it must list them in.
    std::set<std::string> names;

    // Every step consumes at least its selecting byte, and 64 steps bound the time a long input
    // can take.
    for (int step = 0; step < 64 && !input.Empty(); ++step) {
        switch (input.Byte() % 12) {
        case 0: {
            const std::string text = Text(input);
            CheckTextConversions(text.c_str());
            break;
        }
        case 1:
            CheckFormats(Number(input), input.I32());
            break;
        case 2: {
            // A refused value leaves the old one; an accepted one is the text's integer.
            const std::string text = Text(input);
            std::string before;
            integer.GetText(before);
            if (integer.SetText(text.c_str())) {
                std::int32_t value = 0;
                integer.GetLong(value);
                Require(value == Velt::TextToInt32(text.c_str()), "an accepted integer text is stored as read", text);
            } else {
                std::string after;
                integer.GetText(after);
                Require(after == before, "a refused integer text leaves the value", text);
            }
            break;
        }
        // Only a refusal is checked here. An accepted number is covered by CheckInteger after the
        // switch, which demands that its text, integer and float agree.
        case 3: {
            const double number = Number(input);
            std::string before;
            integer.GetText(before);
            if (!integer.SetDouble(number)) {
                std::string after;
                integer.GetText(after);
                Require(after == before, "a refused integer number leaves the value", Show(number));
            }
            break;
        }
        case 4: {
            const std::string text = Text(input);
            std::string before;
            floating.GetText(before);
            if (!floating.SetText(text.c_str())) {
                std::string after;
                floating.GetText(after);
                Require(after == before, "a refused float text leaves the value", text);
            }
            break;
        }
        case 5: {
            const double number = Number(input);
            std::string before;
            floating.GetText(before);
            const bool accepted = floating.SetDouble(number);
            if (!accepted) {
                std::string after;
                floating.GetText(after);
                Require(after == before, "a refused float number leaves the value", Show(number));
            }
            // Refusing is legitimate in two cases only: the number is infinite or NaN, or limits
            // are in force from an earlier step.
            Require(accepted || !std::isfinite(number) || floating.HasLimits(),
                    "a float without a range takes every finite number", Show(number));
            break;
        }
        // The bounds are not put in order, so the lower may exceed the upper, and either may be
        // infinite or NaN. The cast below gives both branches of the conditional the common base
        // type.
        case 6: {
            const double lower = Number(input);
            const double upper = Number(input);
            (input.Bool() ? static_cast<Velt::Property&>(integer) : floating).SetLimits(lower, upper);
            break;
        }
        case 7: {
            const std::string text = Text(input);
            string.SetText(text.c_str());
            std::string back;
            string.GetText(back);
            // Compared with the C string, not the whole std::string, since SetText was given only
            // the part before a zero byte.
            Require(back == text.c_str(), "a text property keeps its text", text);
            std::int32_t asInteger = 0;
            string.GetLong(asInteger);
            Require(asInteger == Velt::TextToInt32(text.c_str()), "a text reads as an integer like any text", text);
            break;
        }
        case 8: {
            const std::int32_t value = input.I32();
            string.SetLong(value);
            std::int32_t back = 0;
            string.GetLong(back);
            Require(back == value, "an integer set into a text property reads back", std::to_string(value));
            // Nothing is required of the result; the call exercises the conversion from float to
            // text with values such as infinity.
            string.SetDouble(Number(input));
            break;
        }
        case 9: {
            const std::string name = TableName(input, names);
            // The last entry is an arbitrary number that may happen to equal a valid type, so
            // validity is judged below by value, not by which entry was picked.
            const Velt::PropertyType types[] = {Velt::IntegerType, Velt::FloatType, Velt::StringType,
                                                static_cast<Velt::PropertyType>(input.I32())};
            const Velt::PropertyType type = input.Pick(types);
            const std::string initial = Text(input);
            // The initial text does not enter into the expected result: creating an integer
            // property with "e5" must still succeed.
            const int result =
                table.CreateProperty(name.c_str(), initial.c_str(), type, input.Byte() % 4 == 0, nullptr, input.Bool());
            // Must be read before the name is inserted below, or every new name would count as
            // known.
            const bool known = names.count(name) != 0;
            const bool typed = type == Velt::IntegerType || type == Velt::FloatType || type == Velt::StringType;
            // The duplicate test comes first, so a name already present reports DuplicateProperty
            // even when the type is invalid too.
            Require(result == (known   ? Velt::DuplicateProperty
                               : typed ? Velt::DeviceOk
                                       : Velt::InvalidPropertyType),
                    "a name is created once, with one of the three types", name);
            if (result == Velt::DeviceOk)
                names.insert(name);
            // Runs whether or not the creation succeeded, so the name may be absent from the
            // table. The check that follows also shows that adding an allowed value creates no
            // name.
            if (input.Bool())
                table.AddAllowedValue(name.c_str(), Text(input).c_str());
            CheckTable(table, names, input.Bytes(24));
            break;
        }
        case 10: {
            // A host write through the table: refused or read-only, nothing changes; accepted,
            // the text is one of the allowed ones.
            const std::string tableName = TableName(input, names);
            // Points into tableName, which therefore has to stay alive and unchanged until the end
            // of this case.
            const char* name = tableName.c_str();
            const std::string text = Text(input);
            std::string before;
            const int found = table.GetValue(name, before);
            const int result = table.SetValue(name, text.c_str());
            std::string after;
            table.GetValue(name, after);
            Velt::Property* property = table.Find(name);
            Require((found == Velt::DeviceOk) == (property != nullptr), "a table read finds exactly its names", name);
            // Any result code is acceptable for a read-only property, as long as the value stays
            // the same. A name the table lacks has no property, so the second branch skips it.
            if (result == Velt::InvalidPropertyValue || (property != nullptr && property->IsReadOnly()))
                Require(after == before, "a refused or read-only table write leaves the value", text);
            else if (result == Velt::DeviceOk && property != nullptr)
                Require(property->IsAllowed(text.c_str()), "an accepted table write is an allowed text", text);
            break;
        }
        default: {
            // Clone hands over a raw pointer, which the unique_ptr owns and deletes at the end of
            // the case.
            std::unique_ptr<Velt::Property> clone(input.Bool() ? integer.Clone() : floating.Clone());
            std::string original;
            std::string cloned;
            (clone->ValueType() == Velt::IntegerType ? static_cast<Velt::Property&>(integer) : floating)
                .GetText(original);
            clone->GetText(cloned);
            Require(original == cloned, "a clone has the same value", original);
            break;
        }
        }
        // Run after every step, even those that touch neither property, so a broken rule shows up
        // at the step that caused it.
        CheckInteger(integer);
        CheckFloat(floating);
    }
    return 0;
}
