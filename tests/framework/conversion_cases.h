// The table of text and number conversions of the three property types, run by the value
// tests in the "C" locale and once more under a locale whose decimal mark is a comma.
#ifndef VELT_CONVERSION_CASES_H
#define VELT_CONVERSION_CASES_H

namespace VeltTest {

// Runs every conversion case on a fresh property and reports each mismatch.
void CheckConversionCases();

} // namespace VeltTest

#endif // VELT_CONVERSION_CASES_H
