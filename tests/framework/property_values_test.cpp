// Property values: conversions, new-property state, limits, allowed texts, value
// sequences, clones and the binding a property owns.
#include "conversion_cases.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using VeltTest::ApplyInput;
using VeltTest::CountedBinding;
using VeltTest::Input;
using VeltTest::MakeProperty;
using VeltTest::RecordingDevice;
using VeltTest::TextOf;
using VeltTest::TypeName;

using Texts = std::vector<std::string>;

const Velt::PropertyType AllTypes[] = {Velt::StringType, Velt::FloatType, Velt::IntegerType};
// The types that can have a range; a text property refuses one, as TextPropertyHasNoRange shows.
const Velt::PropertyType NumberTypes[] = {Velt::FloatType, Velt::IntegerType};

// The cases and their checks live in conversion_cases.h.
TEST(PropertyConversion, TextsAndNumbersConvertPerValueType) { VeltTest::CheckConversionCases(); }

// Rounding to four decimals must leave such values alone: DBL_MAX multiplied by 10000 would be
// infinity. The printed form is not shortened to an exponent either.
TEST(PropertyConversion, FloatPrintsHugeValuesInFull)
{
    Velt::FloatProperty property;
    ASSERT_TRUE(property.SetDouble(DBL_MAX));
    double value = 0.0;
    property.GetDouble(value);
    EXPECT_EQ(value, DBL_MAX);
    const std::string text = TextOf(property);
    // DBL_MAX is about 1.8e308, which has 309 digits before the point; the point and four decimals
    // add five characters.
    EXPECT_EQ(text.size(), 309u + 5u);
    EXPECT_EQ(text.substr(0, 17), "17976931348623157");
    EXPECT_EQ(text.substr(text.size() - 5), ".0000");
    // The printed text reads back to the same value.
    ASSERT_TRUE(property.SetText(text.c_str()));
    property.GetDouble(value);
    EXPECT_EQ(value, DBL_MAX);
}

// Sets down the state of a property before anyone configures it. Other tests rely on it, for
// example when they expect a clone to fall back to these defaults.
TEST(NewProperty, StartsEmptyWithoutRangeSequenceOrBinding)
{
    const struct {
        Velt::PropertyType type;
        const char* text;
    } cases[] = {{Velt::StringType, ""}, {Velt::FloatType, "0.0000"}, {Velt::IntegerType, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(TypeName(c.type));
        const auto property = MakeProperty(c.type);
        EXPECT_EQ(property->ValueType(), c.type);
        EXPECT_EQ(TextOf(*property), c.text);
        // Both start at -1 so that the expected 0 can come only from the getters.
        std::int32_t asLong = -1;
        double asDouble = -1.0;
        property->GetLong(asLong);
        property->GetDouble(asDouble);
        EXPECT_EQ(asLong, 0);
        EXPECT_EQ(asDouble, 0.0);
        EXPECT_FALSE(property->HasLimits());
        // Without a range both ends read as 0, so HasLimits is the only way to tell "no range"
        // from real ends.
        EXPECT_EQ(property->LowerLimit(), 0.0);
        EXPECT_EQ(property->UpperLimit(), 0.0);
        EXPECT_FALSE(property->IsSequenceable());
        EXPECT_EQ(property->SequenceMaxLength(), 0);
        EXPECT_TRUE(property->SequenceValues().empty());
        EXPECT_FALSE(property->IsReadOnly());
        EXPECT_FALSE(property->IsCached());
        // Pre-init is the one flag that starts out true.
        EXPECT_TRUE(property->IsPreInit());
        EXPECT_EQ(property->Binding(), nullptr);
        EXPECT_TRUE(property->AllowedValues().empty());
        // An empty list of allowed texts means no restriction, even for texts that are no numbers.
        for (const char* text : {"", "0", "anything", " "})
            EXPECT_TRUE(property->IsAllowed(text)) << '"' << text << '"';
    }
}

// The ends have to differ: 5..5 is refused just like 10..0. They are kept as given and not rounded
// to four decimals, since 0..1e-9 is accepted for float properties and its upper end reads back as
// 1e-9.
TEST(PropertyLimits, SetLimitsKeepsARangeOnlyWhenLowerIsBelowUpper)
{
    const struct {
        double lower;
        double upper;
        bool hasLimits;
    } cases[] = {{0, 10, true}, {-1.5, 2.5, true}, {5, 5, false}, {10, 0, false}, {0, 1e-9, true}};
    for (const Velt::PropertyType type : NumberTypes) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(TypeName(type)) + " " + std::to_string(c.lower) + ".." + std::to_string(c.upper));
            const auto property = MakeProperty(type);
            EXPECT_EQ(property->SetLimits(c.lower, c.upper), c.hasLimits);
            EXPECT_EQ(property->HasLimits(), c.hasLimits);
            EXPECT_EQ(property->LowerLimit(), c.hasLimits ? c.lower : 0.0);
            // After a refusal the ends read as 0, not as the refused numbers.
            EXPECT_EQ(property->UpperLimit(), c.hasLimits ? c.upper : 0.0);
        }
    }
}

// A refused call does not leave the old range standing. Code that passes a bad range therefore
// ends up with an unlimited property, as the accepted 11 and -1000 show.
TEST(PropertyLimits, RefusedSetLimitsRemovesTheRangeInForce)
{
    for (const Velt::PropertyType type : NumberTypes) {
        SCOPED_TRACE(TypeName(type));
        const auto property = MakeProperty(type);
        ASSERT_TRUE(property->SetLimits(0, 10));
        // Makes sure the range was really in force before it is removed.
        EXPECT_FALSE(property->SetLong(11));
        EXPECT_FALSE(property->SetLimits(3, 3));
        EXPECT_FALSE(property->HasLimits());
        EXPECT_EQ(property->LowerLimit(), 0.0);
        EXPECT_EQ(property->UpperLimit(), 0.0);
        EXPECT_TRUE(property->SetLong(11));
        EXPECT_TRUE(property->SetLong(-1000));
    }
}

// Numbers outside the refused range 0..10 are stored as text without complaint, here 100 and -5.
TEST(PropertyLimits, TextPropertyHasNoRange)
{
    Velt::StringProperty property;
    EXPECT_FALSE(property.SetLimits(0, 10));
    EXPECT_FALSE(property.HasLimits());
    EXPECT_EQ(property.LowerLimit(), 0.0);
    EXPECT_EQ(property.UpperLimit(), 0.0);
    EXPECT_TRUE(property.SetText("100"));
    EXPECT_TRUE(property.SetDouble(-5));
    EXPECT_EQ(TextOf(property), "-5");
}

// Each case starts from a value inside the range, then tries one value against it.
TEST(PropertyLimits, BothEndsBelongToTheRangeAndRoundingComesFirst)
{
    // The value is converted first and only the result is compared with the range. For integers
    // -0.5 is cut to 0 and accepted in 0..10. For floats 1.00004 rounds to 1.0000 and fits into
    // 0..1, but -0.00005 rounds to -0.0001 and is refused. Unreadable text counts as 0, so "abc"
    // passes in 0..1 and fails in 1..5.
    const struct {
        Velt::PropertyType type;
        double lower;
        double upper;
        Input input;
        // Used with Input::Text and null otherwise; the number is used by the other two kinds of
        // input.
        const char* text;
        double number;
        bool accepted;
        const char* expectText;
    } cases[] = {
        {Velt::IntegerType, 0, 10, Input::Long, nullptr, 10, true, "10"},
        {Velt::IntegerType, 0, 10, Input::Long, nullptr, 0, true, "0"},
        {Velt::IntegerType, 0, 10, Input::Long, nullptr, 11, false, "5"},
        {Velt::IntegerType, 0, 10, Input::Long, nullptr, -1, false, "5"},
        {Velt::IntegerType, 0, 10, Input::Text, "11", 0, false, "5"},
        {Velt::IntegerType, 0, 10, Input::Text, "10.9", 0, true, "10"},
        {Velt::IntegerType, 0, 10, Input::Text, "abc", 0, true, "0"},
        {Velt::IntegerType, 0, 10, Input::Double, nullptr, -0.5, true, "0"},
        {Velt::IntegerType, 0, 10, Input::Double, nullptr, 10.99, true, "10"},
        {Velt::IntegerType, 0, 10, Input::Double, nullptr, -1.0, false, "5"},
        {Velt::IntegerType, 0, 10, Input::Double, nullptr, 1e12, false, "5"},
        {Velt::IntegerType, 0.5, 1.5, Input::Long, nullptr, 1, true, "1"},
        {Velt::IntegerType, 0.5, 1.5, Input::Long, nullptr, 0, false, "1"},
        {Velt::IntegerType, 0.5, 1.5, Input::Long, nullptr, 2, false, "1"},
        {Velt::FloatType, 0, 1, Input::Text, "1.00004", 0, true, "1.0000"},
        {Velt::FloatType, 0, 1, Input::Text, "1.0001", 0, false, "0.5000"},
        {Velt::FloatType, 0, 1, Input::Text, "abc", 0, true, "0.0000"},
        {Velt::FloatType, 0, 1, Input::Double, nullptr, 1.00004, true, "1.0000"},
        {Velt::FloatType, 0, 1, Input::Double, nullptr, -0.00004, true, "-0.0000"},
        {Velt::FloatType, 0, 1, Input::Double, nullptr, -0.00005, false, "0.5000"},
        {Velt::FloatType, 0, 1, Input::Long, nullptr, 1, true, "1.0000"},
        {Velt::FloatType, 0, 1, Input::Long, nullptr, 2, false, "0.5000"},
        {Velt::FloatType, 1, 5, Input::Text, "abc", 0, false, "3.0000"},
        {Velt::FloatType, 1, 5, Input::Text, "5", 0, true, "5.0000"},
        {Velt::FloatType, 1, 5, Input::Text, "0.99996", 0, true, "1.0000"},
    };
    for (const auto& c : cases) {
        const std::string input = c.text != nullptr ? std::string("\"") + c.text + '"' : std::to_string(c.number);
        SCOPED_TRACE(std::string(TypeName(c.type)) + " " + std::to_string(c.lower) + ".." + std::to_string(c.upper) +
                     " with " + input);
        const auto property = MakeProperty(c.type);
        // The middle of the range is 5, 1, 0.5 or 3 in the cases above. A refused input has to
        // leave exactly this value, which is what their last column lists.
        ASSERT_TRUE(property->SetDouble((c.lower + c.upper) / 2));
        ASSERT_TRUE(property->SetLimits(c.lower, c.upper));
        const bool accepted = ApplyInput(*property, c.input, c.text, c.number);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(TextOf(*property), c.expectText);
    }
}

// Texts are compared as they stand, with no conversion to the value type. For an integer property
// "01" and " 1" are refused even though both would read as 1. Once the list has entries, the empty
// text is refused as well.
TEST(AllowedValues, MatchWholeTextsByteForByte)
{
    const struct {
        const char* text;
        bool allowed;
    } cases[] = {{"1", true},   {"0", true},    {"01", false}, {" 1", false},
                 {"1 ", false}, {"1.0", false}, {"", false},   {"10", false}};
    for (const Velt::PropertyType type : AllTypes) {
        const auto property = MakeProperty(type);
        property->AddAllowedValue("0");
        property->AddAllowedValue("1");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(TypeName(type)) + " \"" + c.text + '"');
            EXPECT_EQ(property->IsAllowed(c.text), c.allowed);
        }
    }
}

// The order is that of unsigned bytes and not of numbers or insertion: "10" comes before "9", and
// "\x7F" before "\x80". The second "On" leaves no trace.
TEST(AllowedValues, ComeBackInByteOrderWithoutDuplicates)
{
    const struct {
        std::vector<const char*> added;
        Texts expected;
    } cases[] = {
        {{"On", "Off", "10", "9", "On"}, {"10", "9", "Off", "On"}},
        {{"b", "a", "B", "A"}, {"A", "B", "a", "b"}},
        {{"abc", "a", "ab", ""}, {"", "a", "ab", "abc"}},
        {{"\xC3\xA9", "z", "\x80", "\x7F"}, {"z", "\x7F", "\x80", "\xC3\xA9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.front() + "...");
        Velt::StringProperty property;
        for (const char* text : c.added)
            property.AddAllowedValue(text);
        EXPECT_EQ(property.AllowedValues(), c.expected);
        // The other accessor has to agree on the count, so duplicates are gone there too.
        EXPECT_EQ(property.AllowedValueTexts().size(), c.expected.size());
    }
}

// Range and allowed texts exclude each other: adding a text drops the range, and a later SetLimits
// is refused while texts exist. The setters do not look at the list, so a caller has to ask
// IsAllowed first. PropertyTable::SetValue is where texts outside the list are turned down.
TEST(AllowedValues, ReplaceTheRangeButDoNotGuardTheSetters)
{
    for (const Velt::PropertyType type : NumberTypes) {
        SCOPED_TRACE(TypeName(type));
        const auto property = MakeProperty(type);
        ASSERT_TRUE(property->SetLimits(0, 1));
        property->AddAllowedValue("0");
        property->AddAllowedValue("1");
        EXPECT_FALSE(property->HasLimits());
        EXPECT_EQ(property->UpperLimit(), 0.0);
        EXPECT_FALSE(property->SetLimits(0, 10));
        EXPECT_FALSE(property->HasLimits());
        // The setters convert and store whatever the allowed texts say.
        EXPECT_TRUE(property->SetText("5"));
        std::int32_t value = 0;
        property->GetLong(value);
        EXPECT_EQ(value, 5);
    }
}

TEST(Sequence, SetSequenceableSetsTheMaximumLength)
{
    const struct {
        std::int32_t maxLength;
        bool sequenceable;
    } cases[] = {{0, false}, {1, true}, {2, true}, {-1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxLength);
        Velt::IntegerProperty property;
        // Starts from a nonzero length, so that the case with 0 has to switch sequencing off and
        // not merely leave the default.
        property.SetSequenceable(5);
        EXPECT_EQ(property.SetSequenceable(c.maxLength), c.sequenceable);
        EXPECT_EQ(property.IsSequenceable(), c.sequenceable);
        // The length is kept as given, even -1, which still counts as sequenceable.
        EXPECT_EQ(property.SequenceMaxLength(), c.maxLength);
    }
}

// Every value is kept; those beyond the maximum length answer SequenceTooLarge.
TEST(Sequence, AppendKeepsEveryValueAndReportsLengthsBeyondTheMaximum)
{
    // One expected result for each append. With a maximum of 2 the first two answer 0 and the
    // third 39, yet all three are stored. Negative maximums, down to the smallest 32-bit number,
    // never report a list as too long. The case without a maximum leaves the property as
    // constructed, where the first value is already too many.
    const struct {
        bool setMaximum;
        std::int32_t maxLength;
        std::vector<int> results;
    } cases[] = {
        {false, 0, {39}},      {true, 0, {39, 39}},         {true, 1, {0, 39, 39}},
        {true, 2, {0, 0, 39}}, {true, -1, {0, 0, 0, 0, 0}}, {true, std::numeric_limits<std::int32_t>::min(), {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setMaximum ? std::to_string(c.maxLength) : std::string("default"));
        Velt::FloatProperty property;
        if (c.setMaximum)
            property.SetSequenceable(c.maxLength);
        // Clearing a list that is already empty succeeds too.
        EXPECT_EQ(property.ClearSequenceValues(), Velt::DeviceOk);
        Texts expected;
        for (std::size_t i = 0; i < c.results.size(); ++i) {
            // Gives "a", "b", "c" and so on, so that a lost or swapped value shows in the final
            // comparison.
            expected.push_back(std::string(1, static_cast<char>('a' + i)));
            EXPECT_EQ(property.AppendSequenceValue(expected.back().c_str()), c.results[i]) << i;
        }
        EXPECT_EQ(property.SequenceValues(), expected);
    }
}

// Three values go over the maximum of 2 first. After clearing, "d" is accepted again, so the
// length check counts the current list and clearing leaves the maximum in place.
TEST(Sequence, ClearEmptiesTheList)
{
    Velt::StringProperty property;
    property.SetSequenceable(2);
    property.AppendSequenceValue("a");
    property.AppendSequenceValue("b");
    property.AppendSequenceValue("c");
    EXPECT_EQ(property.ClearSequenceValues(), Velt::DeviceOk);
    EXPECT_TRUE(property.SequenceValues().empty());
    EXPECT_EQ(property.AppendSequenceValue("d"), Velt::DeviceOk);
    EXPECT_EQ(property.SequenceValues(), Texts{"d"});
}

TEST(Sequence, SendRunsTheBindingOnceAndPassesItsResultOn)
{
    // With no binding there is nobody to send to, and that counts as success.
    Velt::IntegerProperty unbound;
    EXPECT_EQ(unbound.SendSequenceValues(), Velt::DeviceOk);

    // The int{} around the enumerators gives all elements one type, which the braced list needs
    // next to the plain -7. That value also shows that codes outside the known ones pass through.
    for (const int result : {int{Velt::DeviceOk}, int{Velt::DeviceError}, int{Velt::SequenceTooLarge}, -7}) {
        SCOPED_TRACE(result);
        RecordingDevice device;
        device.result = result;
        Velt::IntegerProperty property;
        property.AttachBinding(std::make_unique<Velt::Action<RecordingDevice>>(&device, &RecordingDevice::OnProperty));
        EXPECT_EQ(property.SendSequenceValues(), result);
        ASSERT_EQ(device.calls.size(), 1u);
        EXPECT_EQ(device.calls[0].property, &property);
        // Sending uses the same binding as reads and writes; the handler tells them apart by the
        // kind.
        EXPECT_EQ(device.calls[0].kind, Velt::SequenceLoaded);
    }
}

class CloneTest : public ::testing::TestWithParam<Velt::PropertyType> {};

// The source gets a nondefault setting for everything a property can hold. What the clone shares
// with it was copied, and what reads as the default was left behind. The range is an exception,
// see the allowed texts below.
TEST_P(CloneTest, KeepsValueFlagsAndAllowedTextsAndNothingElse)
{
    // Both settings of each copied flag, so that a clone with a fixed flag shows.
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag ? "read-only, uncached" : "writable, cached");
        RecordingDevice device;
        int destroyed = 0;
        const auto source = MakeProperty(GetParam());
        // Each type stores this differently, an integer property as 0, so the clone is compared
        // with the source and not with a fixed text.
        ASSERT_TRUE(source->SetText("0.75"));
        // The result is not checked, because a text property refuses a range.
        source->SetLimits(0, 1);
        // Adding a text also drops the range just set, so the clone's missing limits prove little
        // here. FloatCloneDropsTheRange covers that with a source that still has its range.
        source->AddAllowedValue("0.75");
        source->AddAllowedValue("x");
        source->SetReadOnly(flag);
        source->SetCached(!flag);
        // The opposite of the default, so that the clone's true below can be told from a copied
        // flag.
        source->SetPreInit(false);
        source->SetSequenceable(3);
        source->AppendSequenceValue("1");
        source->AttachBinding(std::make_unique<CountedBinding>(device, 9, destroyed));

        // Clone hands over ownership, so the caller has to delete the result.
        Velt::Property* clone = source->Clone();
        ASSERT_NE(clone, nullptr);
        const Velt::Property& original = *source;
        // typeid on references to polymorphic objects compares the dynamic types, so a clone of
        // the wrong class is caught even if it reports the right value type.
        EXPECT_EQ(typeid(*clone), typeid(original));
        EXPECT_EQ(clone->ValueType(), GetParam());
        EXPECT_EQ(TextOf(*clone), TextOf(*source));
        EXPECT_EQ(clone->IsReadOnly(), flag);
        EXPECT_EQ(clone->IsCached(), !flag);
        EXPECT_EQ(clone->AllowedValues(), (Texts{"0.75", "x"}));
        EXPECT_EQ(clone->Binding(), nullptr);
        EXPECT_TRUE(clone->IsPreInit());
        EXPECT_FALSE(clone->HasLimits());
        EXPECT_FALSE(clone->IsSequenceable());
        EXPECT_EQ(clone->SequenceMaxLength(), 0);
        EXPECT_TRUE(clone->SequenceValues().empty());

        delete clone;
        // Deleting the clone must not touch the binding, which still belongs to the source. The
        // send below runs it once more to show that it works.
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(source->SendSequenceValues(), Velt::DeviceOk);
        EXPECT_EQ(device.calls.size(), 1u);
        EXPECT_EQ(source->AllowedValues(), (Texts{"0.75", "x"}));
    }
}

// Runs the test once for each type. The last argument puts the type's name into the test name in
// place of an index.
INSTANTIATE_TEST_SUITE_P(AllTypes, CloneTest, ::testing::ValuesIn(AllTypes),
                         [](const auto& info) { return std::string(TypeName(info.param)); });

// The source keeps its range up to the end, since it has no allowed texts. The same 5 is accepted
// by the clone and refused by the source, so the range was neither copied nor taken away from the
// original.
TEST(Clone, FloatCloneDropsTheRange)
{
    Velt::FloatProperty source;
    ASSERT_TRUE(source.SetLimits(0, 1));
    ASSERT_TRUE(source.SetText("0.25"));
    const std::unique_ptr<Velt::Property> clone(source.Clone());
    EXPECT_EQ(TextOf(*clone), "0.2500");
    EXPECT_TRUE(clone->SetDouble(5));
    EXPECT_FALSE(source.SetDouble(5));
}

TEST(PropertyBinding, DeletedOnceWithItsPropertyOrWhenReplaced)
{
    RecordingDevice device;
    int first = 0;
    int second = 0;
    {
        Velt::StringProperty property;
        property.AttachBinding(std::make_unique<CountedBinding>(device, 1, first));
        EXPECT_EQ(first, 0);
        // Attaching a successor deletes the binding before it at once, not only with the property.
        property.AttachBinding(std::make_unique<CountedBinding>(device, 2, second));
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 0);
    }
    // Still 1 after the property is gone: the replaced binding is not deleted a second time.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    int third = 0;
    {
        Velt::IntegerProperty property;
        property.AttachBinding(std::make_unique<CountedBinding>(device, 3, third));
        // Attaching null is the way to remove a binding; the old one is deleted right here and the
        // property is unbound again.
        property.AttachBinding(nullptr);
        EXPECT_EQ(third, 1);
        EXPECT_EQ(property.Binding(), nullptr);
    }
    EXPECT_EQ(third, 1);
    // Neither replacing nor deleting a binding runs its handler.
    EXPECT_TRUE(device.calls.empty());
}

} // namespace
