#include "read_back.h"

#include "input.h"

#include <optional>

namespace {

bool ReadsBackAsTyped(Velt::PropertyType type, const std::string& typed, const std::string& readBack)
{
    if (typed == readBack)
        return true;
    if (type == Velt::IntegerType) {
        const std::optional<long long> typedValue = ParseDecimalInteger(typed);
        return typedValue && typedValue == ParseDecimalInteger(readBack);
    }
    if (type == Velt::FloatType) {
        const std::optional<double> typedValue = ParseDecimalNumber(typed);
        return typedValue && typedValue == ParseDecimalNumber(readBack);
    }
    return false;
}

} // namespace

ReadBackMismatch CompareReadBack(Velt::PropertyType type, const std::string& name, const std::string& typed,
                                 const std::string& readBack)
{
    if (ReadsBackAsTyped(type, typed, readBack))
        return {};
    ReadBackMismatch mismatch;
    mismatch.message = QuoteWord(name) + " reads back " + QuoteWord(readBack) + ", not " + QuoteWord(typed);
    if (type != Velt::StringType) {
        if (const std::optional<long long> hexadecimal = ParseHexadecimalInteger(typed))
            mismatch.hint = "did you mean " + std::to_string(*hexadecimal) + "?";
    }
    return mismatch;
}
