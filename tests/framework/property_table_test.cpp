// The property table: creation, name order, host reads and writes, and when the bound
// handlers of a fake device run and what the table does with their results.
#include "property_table.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using VeltTest::AllNames;
using VeltTest::CountedBinding;
using VeltTest::RecordingDevice;
using VeltTest::TextOf;

using Texts = std::vector<std::string>;

// A table and a recording device; every binding made here counts its destructions.
class TableTest : public ::testing::Test {
protected:
    PropertyTable table;
    RecordingDevice device;
    // Raised by each binding from Bind when it is deleted. While the table holds its properties
    // this stays 0, unless a binding is replaced.
    int destroyed = 0;

    // The result is an owning raw pointer. It is meant to go straight into CreateProperty, which
    // takes it over on success only.
    Velt::ActionFunctor* Bind(std::int32_t argument) { return new CountedBinding(device, argument, destroyed); }

    // Returns void because ASSERT_EQ needs that. A failed assertion leaves only this helper, not
    // the test that called it. Properties made here are pre-init.
    void Create(const char* name, const char* initial, Velt::PropertyType type, std::int32_t argument,
                bool readOnly = false)
    {
        ASSERT_EQ(table.CreateProperty(name, initial, type, readOnly, Bind(argument), true), Velt::DeviceOk) << name;
    }

    std::vector<Velt::ActionKind> Kinds() const
    {
        std::vector<Velt::ActionKind> kinds;
        for (const auto& call : device.calls)
            kinds.push_back(call.kind);
        return kinds;
    }
};

// Four properties cover the three types and all combinations of the two flags. The handler must
// stay silent although each property has a binding: the initial value is stored without being
// reported to the device.
TEST_F(TableTest, CreatePropertyAppliesInitialValueAndFlagsWithoutRunningHandlers)
{
    const struct {
        const char* name;
        const char* initial;
        Velt::PropertyType type;
        bool readOnly;
        bool preInit;
        // The text after conversion: a string keeps "12.7 abc" whole, a float is rounded to four
        // decimals, an integer stops at the first character that is no digit, and an empty text
        // gives 0.
        const char* text;
    } cases[] = {
        {"Text", "12.7 abc", Velt::StringType, false, true, "12.7 abc"},
        {"Float", "2.718281", Velt::FloatType, true, false, "2.7183"},
        {"Integer", "12abc", Velt::IntegerType, true, true, "12"},
        {"Empty", "", Velt::IntegerType, false, false, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Velt::ActionFunctor* binding = Bind(1);
        ASSERT_EQ(table.CreateProperty(c.name, c.initial, c.type, c.readOnly, binding, c.preInit), Velt::DeviceOk);
        const Velt::Property* property = table.Find(c.name);
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->ValueType(), c.type);
        EXPECT_EQ(TextOf(*property), c.text);
        EXPECT_EQ(property->IsReadOnly(), c.readOnly);
        EXPECT_EQ(property->IsPreInit(), c.preInit);
        // Creation has no argument for caching, so it starts off and has to be switched on later.
        EXPECT_FALSE(property->IsCached());
        EXPECT_EQ(property->Binding(), binding);
    }
    EXPECT_EQ(table.Count(), 4u);
    EXPECT_TRUE(device.calls.empty());
    EXPECT_EQ(destroyed, 0);
}

// A refused creation must change nothing: the existing property keeps its type, value, flags and
// binding, and the refused binding is not deleted, since ownership passes only with success.
TEST_F(TableTest, FailedCreatePropertyLeavesTableAndBindingAlone)
{
    Create("Value", "3", Velt::IntegerType, 1, true);
    const struct {
        const char* name;
        // Held as int so that numbers outside the valid types, such as 4 and -1, can be listed and
        // cast at the call.
        int type;
        int result;
    } cases[] = {
        {"Value", Velt::IntegerType, Velt::DuplicateProperty},
        {"Value", Velt::StringType, Velt::DuplicateProperty},
        {"Value", 0, Velt::DuplicateProperty},
        {"Other", 0, Velt::InvalidPropertyType},
        {"Other", 4, Velt::InvalidPropertyType},
        {"Other", -1, Velt::InvalidPropertyType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(c.type));
        // Counted apart from the fixture's counter, which watches the binding of the existing
        // property.
        int callerBindingDestroyed = 0;
        auto* binding = new CountedBinding(device, 2, callerBindingDestroyed);
        EXPECT_EQ(table.CreateProperty(c.name, "7", static_cast<Velt::PropertyType>(c.type), false, binding, false),
                  c.result);
        EXPECT_EQ(callerBindingDestroyed, 0);
        // If the table had deleted the binding after all, the expectation above has already
        // failed, and deleting again here would crash the run.
        if (callerBindingDestroyed == 0)
            delete binding; // still the caller's

        EXPECT_EQ(table.Count(), 1u);
        EXPECT_EQ(table.Find("Other"), nullptr);
        const Velt::Property* existing = table.Find("Value");
        ASSERT_NE(existing, nullptr);
        EXPECT_EQ(existing->ValueType(), Velt::IntegerType);
        EXPECT_EQ(TextOf(*existing), "3");
        EXPECT_TRUE(existing->IsReadOnly());
        EXPECT_TRUE(existing->IsPreInit());
        EXPECT_NE(existing->Binding(), nullptr);
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(device.calls.empty());
}

// Order follows unsigned byte values, not language or number order. Capitals come before small
// letters, a prefix comes before the longer name, and "Out 10" follows "Out 1". The case with
// "\x80" fails if bytes are compared as signed char, because that byte would then be negative and
// sort before "z".
TEST(PropertyTableOrder, NamesComeInByteOrder)
{
    const struct {
        std::vector<const char*> created;
        Texts expected;
    } cases[] = {
        {{"Value", "Shutter", "Name", "Description"}, {"Description", "Name", "Shutter", "Value"}},
        {{"b", "a", "B", "A"}, {"A", "B", "a", "b"}},
        {{"abc", "a", "ab"}, {"a", "ab", "abc"}},
        {{"x", "", "y"}, {"", "x", "y"}},
        {{"\xC3\xA9", "\x80", "z", "\x7F"}, {"z", "\x7F", "\x80", "\xC3\xA9"}},
        {{"Direct Digital Out 1", "Direct Digital Out 0", "Direct Digital Out 10"},
         {"Direct Digital Out 0", "Direct Digital Out 1", "Direct Digital Out 10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.back());
        PropertyTable table;
        for (const char* name : c.created)
            ASSERT_EQ(table.CreateProperty(name, "", Velt::StringType, false, nullptr, true), Velt::DeviceOk);
        EXPECT_EQ(table.Count(), c.expected.size());
        EXPECT_EQ(AllNames(table), c.expected);

        std::string name = "untouched";
        // The position just past the end is refused, and the caller's string keeps its content.
        EXPECT_FALSE(table.NameAt(table.Count(), name));
        EXPECT_EQ(name, "untouched");
        EXPECT_EQ(table.NameAt(table.Count()), nullptr);
        // The largest unsigned value: a bounds check that adds to the index would wrap around to 0
        // and accept it.
        EXPECT_EQ(table.NameAt(~0u), nullptr);
    }
}

// Lookup needs the exact name: other case, a trailing space or a missing letter all miss. A miss
// changes no output string, and "value" can be created next to "Value" with a value of its own.
TEST(PropertyTableOrder, NamesDifferByCase)
{
    PropertyTable table;
    ASSERT_EQ(table.CreateProperty("Value", "1", Velt::IntegerType, false, nullptr, true), Velt::DeviceOk);
    EXPECT_EQ(table.Find("value"), nullptr);
    EXPECT_EQ(table.Find("Value "), nullptr);
    EXPECT_EQ(table.Find("Valu"), nullptr);
    std::string text = "kept";
    EXPECT_EQ(table.SetValue("value", "2"), Velt::InvalidPropertyName);
    EXPECT_EQ(table.GetValue("VALUE", text), Velt::InvalidPropertyName);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(table.AddAllowedValue("value", "1"), Velt::InvalidPropertyName);
    EXPECT_EQ(table.CreateProperty("value", "5", Velt::IntegerType, false, nullptr, true), Velt::DeviceOk);
    EXPECT_EQ(TextOf(*table.Find("Value")), "1");
    EXPECT_EQ(TextOf(*table.Find("value")), "5");
}

// NameAt remembers where the last call ended; any order of calls must still give the
// name at the asked position, also when names are created in between.
TEST(PropertyTableOrder, NameAtIsConsistentInAnyOrderOfCalls)
{
    PropertyTable table;
    // A sorted copy of the names kept by the test itself, against which each answer of the table
    // is compared.
    Texts expected;
    const auto create = [&](const char* name) {
        ASSERT_EQ(table.CreateProperty(name, "", Velt::StringType, false, nullptr, true), Velt::DeviceOk);
        // lower_bound gives the first place not less than the new name, so the list stays sorted
        // after each insertion without sorting again.
        expected.insert(std::lower_bound(expected.begin(), expected.end(), std::string(name)), name);
    };
    // Asks through both forms of NameAt. The second call repeats the position the first has just
    // reached, so staying in place is covered too.
    const auto check = [&](unsigned index) {
        SCOPED_TRACE(index);
        std::string name;
        ASSERT_TRUE(table.NameAt(index, name));
        EXPECT_EQ(name, expected[index]);
        const std::string* view = table.NameAt(index);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(*view, expected[index]);
    };
    for (const char* name : {"m", "c", "x", "f", "a", "q"})
        create(name);
    // After these six creations the order is a, c, f, m, q, x. This walk goes forward one step at
    // a time.
    for (unsigned i = 0; i < expected.size(); ++i)
        check(i);
    // The index is compared before it is lowered, so the body sees 5 down to 0. A condition such
    // as i >= 0 would always hold for an unsigned index.
    for (unsigned i = static_cast<unsigned>(expected.size()); i-- > 0;)
        check(i);
    // Repeats, jumps to both ends and steps of several places, forward and back.
    for (const unsigned i : {3u, 3u, 0u, 5u, 1u, 4u, 2u, 5u, 0u})
        check(i);

    // Creation between walks: before the cursor, after it, and at its position.
    check(3);
    // Goes in before the remembered position and moves the later names up by one: position 3 was
    // "m" and is now "f".
    create("b");
    check(3);
    check(4);
    // Goes in at the end, behind the remembered position, so position 4 stays "m" and the new name
    // answers at 7.
    create("z");
    check(4);
    check(7);
    // The last call ended at 7, on "z". Inserting "n" at 5 moves that name to 8, so a position
    // remembered without correction would give wrong names for 5 ("n") and 6 ("q").
    create("n");
    check(5);
    check(6);
    std::string name = "untouched";
    // Nine names exist by now, so 9 is the first position past the end.
    EXPECT_FALSE(table.NameAt(9, name));
    EXPECT_EQ(name, "untouched");
    EXPECT_EQ(AllNames(table), expected);
}

// Calls that need a property answer InvalidPropertyName and leave the output alone, while
// RefreshAll succeeds because it has nothing to read.
TEST(PropertyTable, EmptyTableHasNothing)
{
    PropertyTable table;
    std::string text = "kept";
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_FALSE(table.NameAt(0, text));
    EXPECT_EQ(table.NameAt(0), nullptr);
    EXPECT_EQ(table.Find(""), nullptr);
    EXPECT_EQ(table.Find("Value"), nullptr);
    EXPECT_EQ(table.SetValue("Value", "1"), Velt::InvalidPropertyName);
    EXPECT_EQ(table.GetValue("Value", text), Velt::InvalidPropertyName);
    EXPECT_EQ(table.AddAllowedValue("Value", "1"), Velt::InvalidPropertyName);
    EXPECT_EQ(table.RefreshAll(), Velt::DeviceOk);
    EXPECT_EQ(text, "kept");
}

// The cases share one table and run in order, so each expected text builds on the ones before.
// "Ranged" is still "5" when "11" is refused and becomes "10" only in the case after it; moving
// cases around changes what must be expected.
TEST_F(TableTest, SetValueStoresAcceptedTextsThenRunsWriteApplied)
{
    const struct {
        const char* what;
        const char* name;
        const char* value;
        int handlerResult;
        int result;
        // Text held after the call, or null where no such property exists.
        const char* stored;
        bool handlerRuns;
    } cases[] = {
        {"unknown name", "Missing", "1", 0, Velt::InvalidPropertyName, nullptr, false},
        {"read-only", "ReadOnly", "9", 0, Velt::DeviceOk, "4", false},
        {"read-only, not allowed", "ReadOnly", "x", 0, Velt::DeviceOk, "4", false},
        {"not allowed", "Choice", "2", 0, Velt::InvalidPropertyValue, "1", false},
        {"allowed only byte for byte", "Choice", "01", 0, Velt::InvalidPropertyValue, "1", false},
        {"out of range", "Ranged", "11", 0, Velt::InvalidPropertyValue, "5", false},
        {"converted into range", "Ranged", "10.9", 0, Velt::DeviceOk, "10", true},
        {"allowed", "Choice", "0", 0, Velt::DeviceOk, "0", true},
        {"handler fails", "Ranged", "7", Velt::CommunicationFailed, Velt::CommunicationFailed, "7", true},
        {"handler answers an unknown code", "Text", "new", -3, -3, "new", true},
        {"float rounded before the handler", "Float", "2.718281", 0, Velt::DeviceOk, "2.7183", true},
    };
    Create("ReadOnly", "4", Velt::IntegerType, 1, true);
    Create("Choice", "1", Velt::IntegerType, 2);
    // Added after creation. From here on SetValue compares the given text with these byte for
    // byte, which is why "01" is refused although it converts to 1.
    ASSERT_EQ(table.AddAllowedValue("Choice", "0"), Velt::DeviceOk);
    ASSERT_EQ(table.AddAllowedValue("Choice", "1"), Velt::DeviceOk);
    Create("Ranged", "5", Velt::IntegerType, 3);
    // Limits are checked after conversion: "10.9" becomes 10 and fits, "11" does not.
    ASSERT_TRUE(table.Find("Ranged")->SetLimits(0, 10));
    Create("Text", "old", Velt::StringType, 4);
    Create("Float", "1", Velt::FloatType, 5);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device.calls.clear();
        device.result = c.handlerResult;
        EXPECT_EQ(table.SetValue(c.name, c.value), c.result);
        Velt::Property* property = table.Find(c.name);
        if (c.stored != nullptr) {
            ASSERT_NE(property, nullptr);
            EXPECT_EQ(TextOf(*property), c.stored);
        }
        // Refused and ignored writes must not reach the device at all.
        if (!c.handlerRuns) {
            EXPECT_TRUE(device.calls.empty());
            continue;
        }
        ASSERT_EQ(device.calls.size(), 1u);
        EXPECT_EQ(device.calls[0].property, property);
        EXPECT_EQ(device.calls[0].kind, Velt::WriteApplied);
        // The handler sees the value already stored.
        EXPECT_EQ(device.calls[0].textAtCall, c.stored);
    }
}

// Without a binding a write ends after storing. The text still goes through the value type, so
// "-2.5" reads back as "-2.5000".
TEST(PropertyTable, UnboundSetValueStoresTheText)
{
    PropertyTable table;
    ASSERT_EQ(table.CreateProperty("Value", "1", Velt::FloatType, false, nullptr, true), Velt::DeviceOk);
    EXPECT_EQ(table.SetValue("Value", "-2.5"), Velt::DeviceOk);
    std::string text;
    EXPECT_EQ(table.GetValue("Value", text), Velt::DeviceOk);
    EXPECT_EQ(text, "-2.5000");
}

// The handler puts a new text into the property during the read, and GetValue must return that
// text and not the one held before. The second round, with "43", shows that the first answer was
// not kept in place of a new read.
TEST_F(TableTest, GetValueRunsReadRequestedBeforeEveryReadOfAnUncachedProperty)
{
    Create("Value", "1", Velt::IntegerType, 1);
    std::string text;
    for (const char* loaded : {"42", "43"}) {
        device.textLoadedOnRead = loaded;
        EXPECT_EQ(table.GetValue("Value", text), Velt::DeviceOk);
        EXPECT_EQ(text, loaded);
    }
    ASSERT_EQ(device.calls.size(), 2u);
    EXPECT_EQ(Kinds(), (std::vector<Velt::ActionKind>{Velt::ReadRequested, Velt::ReadRequested}));
    EXPECT_EQ(device.calls[0].property, table.Find("Value"));
    EXPECT_EQ(device.calls[0].argument, 1);
}

// The handler's code comes back as it is, including -1, and the caller's string is written only
// after a successful read.
TEST_F(TableTest, GetValueReturnsAFailedReadAndLeavesTheOutputAlone)
{
    Create("Value", "1", Velt::StringType, 1);
    for (const int failure : {int{Velt::DeviceError}, int{Velt::CommunicationFailed}, -1}) {
        SCOPED_TRACE(failure);
        device.result = failure;
        std::string text = "previous";
        EXPECT_EQ(table.GetValue("Value", text), failure);
        EXPECT_EQ(text, "previous");
    }
    // One call for each failing read: a failure does not keep the next read from asking the device
    // again.
    EXPECT_EQ(device.calls.size(), 3u);
}

// The device is set to fail and to load "99", so a handler run by mistake would show in the
// result, the text and the call list.
TEST_F(TableTest, GetValueOfACachedOrUnboundPropertyRunsNoHandler)
{
    Create("Cached", "2.5", Velt::FloatType, 1);
    table.Find("Cached")->SetCached(true);
    ASSERT_EQ(table.CreateProperty("Unbound", "text", Velt::StringType, false, nullptr, true), Velt::DeviceOk);
    device.result = Velt::DeviceError;
    device.textLoadedOnRead = "99";

    std::string text;
    EXPECT_EQ(table.GetValue("Cached", text), Velt::DeviceOk);
    EXPECT_EQ(text, "2.5000");
    EXPECT_EQ(table.GetValue("Unbound", text), Velt::DeviceOk);
    EXPECT_EQ(text, "text");
    EXPECT_TRUE(device.calls.empty());
}

// Read-only concerns writes of the value, not the list of choices. Adding "1" a second time
// succeeds and leaves a single entry.
TEST_F(TableTest, AddAllowedValueAlsoOnReadOnlyProperties)
{
    Create("ReadOnly", "1", Velt::IntegerType, 1, true);
    EXPECT_EQ(table.AddAllowedValue("ReadOnly", "1"), Velt::DeviceOk);
    EXPECT_EQ(table.AddAllowedValue("ReadOnly", "0"), Velt::DeviceOk);
    EXPECT_EQ(table.AddAllowedValue("ReadOnly", "1"), Velt::DeviceOk);
    EXPECT_EQ(table.Find("ReadOnly")->AllowedValues(), (Texts{"0", "1"}));
    EXPECT_EQ(table.AddAllowedValue("Missing", "1"), Velt::InvalidPropertyName);
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(TableTest, RefreshAllReadsBoundPropertiesInNameOrderUntilTheFirstError)
{
    // Created out of order; argument n marks the n-th name in byte order.
    Create("D", "0", Velt::IntegerType, 4);
    Create("B", "0", Velt::IntegerType, 2);
    // Has no binding, so number 3 is missing from the runs expected below.
    ASSERT_EQ(table.CreateProperty("C", "0", Velt::IntegerType, false, nullptr, true), Velt::DeviceOk);
    Create("A", "0", Velt::IntegerType, 1);
    Create("E", "0", Velt::FloatType, 5);
    // A small letter sorts after all capitals, which makes this the sixth name and not a neighbour
    // of "A".
    Create("a", "0", Velt::StringType, 6);
    // RefreshAll reads cached properties too, unlike GetValue, which would answer from the stored
    // value.
    table.Find("A")->SetCached(true);
    // Being read-only does not exclude a property from the refresh either.
    table.Find("E")->SetReadOnly(true);

    const struct {
        const char* what;
        // Handler results by binding argument, so that a single property can be made to fail.
        std::map<std::int32_t, int> results;
        int result;
        std::vector<std::int32_t> run;
    } cases[] = {
        {"all succeed", {}, Velt::DeviceOk, {1, 2, 4, 5, 6}},
        {"first fails", {{1, Velt::DeviceError}}, Velt::DeviceError, {1}},
        {"middle fails", {{4, 7}, {5, 8}}, 7, {1, 2, 4}},
        {"last fails", {{6, -2}}, -2, {1, 2, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device.calls.clear();
        // An empty map clears the failures of the case before.
        device.resultForArgument = c.results;
        EXPECT_EQ(table.RefreshAll(), c.result);
        std::vector<std::int32_t> run;
        for (const auto& call : device.calls) {
            EXPECT_EQ(call.kind, Velt::ReadRequested);
            run.push_back(call.argument);
        }
        EXPECT_EQ(run, c.run);
    }
}

// Properties without a handler are passed over and do not count as an error.
TEST(PropertyTable, RefreshAllWithoutBoundPropertiesSucceeds)
{
    PropertyTable table;
    ASSERT_EQ(table.CreateProperty("A", "0", Velt::IntegerType, false, nullptr, true), Velt::DeviceOk);
    ASSERT_EQ(table.CreateProperty("B", "0", Velt::StringType, true, nullptr, true), Velt::DeviceOk);
    EXPECT_EQ(table.RefreshAll(), Velt::DeviceOk);
}

TEST(PropertyTable, DestroyingTheTableDeletesEveryBindingOnceAndRunsNoHandler)
{
    RecordingDevice device;
    // One counter for each binding, indexed by order of creation and not by name: destroyed[1]
    // belongs to "A".
    int destroyed[3] = {};
    {
        PropertyTable table;
        const char* names[] = {"B", "A", "C"};
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(table.CreateProperty(names[i], "1", Velt::IntegerType, false,
                                           new CountedBinding(device, i, destroyed[i]), true),
                      Velt::DeviceOk);
        }
        // A binding replaced on a property of the table goes at once, its successor later.
        int replaced = 0;
        table.Find("A")->AttachBinding(std::make_unique<CountedBinding>(device, 9, replaced));
        EXPECT_EQ(destroyed[1], 1);
        // Counts into destroyed[1] again, which already stands at 1 for the first binding of "A".
        // That is why 2 is expected after the table is gone.
        table.Find("A")->AttachBinding(std::make_unique<CountedBinding>(device, 1, destroyed[1]));
        EXPECT_EQ(replaced, 1);
        EXPECT_EQ(destroyed[0], 0);
        EXPECT_EQ(destroyed[2], 0);
    }
    // Checked after the inner block, because the table deletes the bindings it still owns when it
    // goes out of scope.
    EXPECT_EQ(destroyed[0], 1);
    EXPECT_EQ(destroyed[1], 2);
    EXPECT_EQ(destroyed[2], 1);
    EXPECT_TRUE(device.calls.empty());
}

} // namespace
