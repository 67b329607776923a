// Properties declared as a constexpr table of rows: what the framework creates from the
// rows, what it keeps when the properties exist already, and where a failing row stops it.
#include "property_definitions.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Velt::FloatType;
using Velt::IntegerType;
using Velt::PropertyDefinition;
using Velt::StringType;
using VeltTest::AllNames;
using VeltTest::CountedBinding;
using VeltTest::RecordingDevice;
using VeltTest::TextOf;

using Texts = std::vector<std::string>;

// A device shaped like a shutter with output lines: private handlers and its rows declared
// in the class, as a device of this library declares them.
class LineDevice {
public:
    // Public so that the tests can write values, look up properties and create some before
    // Initialize runs.
    PropertyTable properties;
    // The line numbers OnLine was called with, in call order.
    std::vector<std::int32_t> handledLines;
    int shutterCalls = 0;

    // A second call has to succeed as well: rows whose property exists from an earlier run are
    // passed over, so nothing is created twice.
    int Initialize() { return Velt::CreateMissingProperties(properties, *this, Definitions); }

private:
    int OnShutter(Velt::PropertyBase*, Velt::ActionKind)
    {
        ++shutterCalls;
        return Velt::DeviceOk;
    }

    int OnLine(Velt::PropertyBase*, Velt::ActionKind, std::int32_t line)
    {
        handledLines.push_back(line);
        return Velt::DeviceOk;
    }

    // The table has to be a member because the handlers it points to are private. It also has to
    // stay below them: the initializer of a static member sees only names declared earlier in the
    // class, while the body of Initialize may use Definitions before its declaration.
    static constexpr PropertyDefinition<LineDevice> Definitions[] = {
        {"Name", StringType, true, "Lines"},
        {"Shutter", IntegerType, false, "0", {"0", "1"}, &LineDevice::OnShutter},
        {"Line 0", IntegerType, false, "0", {"0", "1"}, {&LineDevice::OnLine, 0}},
        {"Line 1", IntegerType, false, "0", {"0", "1"}, {&LineDevice::OnLine, 1}},
        {"Line 2", IntegerType, false, "0", {"0", "1"}, {&LineDevice::OnLine, 2}},
    };
    // Adding or removing a row stops the build here until the count, and with it the name lists
    // expected by the tests below, is looked at again.
    static_assert(std::size(Definitions) == 5, "a name, the shutter and three lines");
};

// Marks a row of the expected table that has no binding. It has to differ from PlainHandler and
// from the arguments used in the rows, 7 and -3.
constexpr std::int32_t Unbound = -2;
constexpr std::int32_t PlainHandler = -1; // RecordingDevice's argument for OnProperty

// The rows differ in what they leave out: "Name" has neither allowed texts nor handler, and "Gain"
// alone sets the last field, pre-init, which is false elsewhere. Handlers come in both forms,
// plain and with an argument. The argument -3 shows that negative numbers pass through unchanged.
constexpr PropertyDefinition<RecordingDevice> EveryKindOfRow[] = {
    {"Name", StringType, true, "the device"},
    {"Gain", FloatType, false, "2.718281", {}, &RecordingDevice::OnProperty, true},
    {"Shutter", IntegerType, false, "1", {"1", "0"}, &RecordingDevice::OnProperty},
    {"Line 7", IntegerType, false, "0", {"0", "1", "2", "10"}, {&RecordingDevice::OnMember, 7}},
    {"Line -3", IntegerType, true, "12abc", {"x"}, {&RecordingDevice::OnMember, -3}},
};

TEST(PropertyDefinitions, EveryRowBecomesItsPropertyWithFlagsValuesAllowedTextsAndBinding)
{
    // What the properties must look like, which is not always what the rows say. "2.718281"
    // becomes "2.7183" and "12abc" becomes "12" by conversion to the value type. Allowed texts
    // come back in byte order, so {"0", "1", "2", "10"} turns into "0", "1", "10", "2". The "12"
    // of "Line -3" is stored although only "x" is allowed, so initial values are not held against
    // the allowed texts.
    const struct {
        const char* name;
        Velt::PropertyType type;
        bool readOnly;
        bool preInit;
        const char* text;
        Texts allowed;
        std::int32_t argument;
    } expected[] = {
        {"Name", StringType, true, false, "the device", {}, Unbound},
        {"Gain", FloatType, false, true, "2.7183", {}, PlainHandler},
        {"Shutter", IntegerType, false, false, "1", {"0", "1"}, PlainHandler},
        {"Line 7", IntegerType, false, false, "0", {"0", "1", "10", "2"}, 7},
        {"Line -3", IntegerType, true, false, "12", {"x"}, -3},
    };
    PropertyTable table;
    RecordingDevice device;
    ASSERT_EQ(Velt::CreateMissingProperties(table, device, EveryKindOfRow), Velt::DeviceOk);
    EXPECT_EQ(table.Count(), std::size(expected));
    EXPECT_TRUE(device.calls.empty()) << "no handler runs during creation";

    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        Velt::Property* property = table.Find(e.name);
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->ValueType(), e.type);
        EXPECT_EQ(property->IsReadOnly(), e.readOnly);
        EXPECT_EQ(property->IsPreInit(), e.preInit);
        EXPECT_EQ(TextOf(*property), e.text);
        EXPECT_EQ(property->AllowedValues(), e.allowed);
        if (e.argument == Unbound) {
            EXPECT_EQ(property->Binding(), nullptr);
            // Without a binding there is nothing to execute, so the handler checks below are
            // skipped.
            continue;
        }
        ASSERT_NE(property->Binding(), nullptr);
        // The device is shared by all rows; without clearing, the calls of earlier rows would
        // break the count of one below.
        device.calls.clear();
        // An arbitrary number that must come back from Execute unchanged, which shows that the
        // binding passes on the handler's own result.
        device.result = 17;
        EXPECT_EQ(property->Binding()->Execute(property, Velt::WriteApplied), 17);
        ASSERT_EQ(device.calls.size(), 1u);
        EXPECT_EQ(device.calls[0].property, property);
        EXPECT_EQ(device.calls[0].kind, Velt::WriteApplied);
        EXPECT_EQ(device.calls[0].argument, e.argument);
    }
}

// Values are changed between two runs of Initialize, and the addresses of properties and bindings
// are compared across the second. Equal addresses together with the kept value show that nothing
// was replaced or reset to the row's initial text.
TEST(PropertyDefinitions, ASecondRunKeepsEveryPropertyWithItsValueAndBinding)
{
    LineDevice device;
    ASSERT_EQ(device.Initialize(), Velt::DeviceOk);
    ASSERT_EQ(device.properties.SetValue("Line 1", "1"), Velt::DeviceOk);
    ASSERT_EQ(device.properties.SetValue("Line 2", "1"), Velt::DeviceOk);
    EXPECT_EQ(device.handledLines, (std::vector<std::int32_t>{1, 2}));

    const Texts names = AllNames(device.properties);
    EXPECT_EQ(names, (Texts{"Line 0", "Line 1", "Line 2", "Name", "Shutter"}));
    // Taken before the second run, in the order of names, so that index i means the same property
    // in all three lists.
    std::vector<const Velt::Property*> properties;
    std::vector<const Velt::ActionFunctor*> bindings;
    for (const std::string& name : names) {
        properties.push_back(device.properties.Find(name.c_str()));
        bindings.push_back(properties.back()->Binding());
    }

    ASSERT_EQ(device.Initialize(), Velt::DeviceOk);
    EXPECT_EQ(AllNames(device.properties), names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const Velt::Property* property = device.properties.Find(names[i].c_str());
        EXPECT_EQ(property, properties[i]);
        EXPECT_EQ(property->Binding(), bindings[i]);
    }
    // The row says "0"; the "1" written above has to survive the second run.
    EXPECT_EQ(TextOf(*device.properties.Find("Line 1")), "1");
    EXPECT_EQ(device.properties.Find("Shutter")->AllowedValues(), (Texts{"0", "1"}));
    // "Shutter" was never written, so any call counted here would come from creation itself. The
    // two entries in handledLines are likewise those of the two writes above.
    EXPECT_EQ(device.shutterCalls, 0);
    EXPECT_EQ(device.handledLines.size(), 2u);
}

// Two properties are created by hand with settings that contradict their rows in type, value,
// flags and binding. After Initialize they must still have the hand-made settings, so an existing
// name is skipped whole and not merged with its row.
TEST(PropertyDefinitions, RowsWhoseNameExistsAreKeptAsTheyAre)
{
    LineDevice device;
    RecordingDevice other;
    int destroyed = 0;
    // The table owns the binding once CreateProperty succeeds. The counter then tells whether
    // Initialize deleted it in favour of the row's own handler.
    auto* binding = new CountedBinding(other, 9, destroyed);
    ASSERT_EQ(device.properties.CreateProperty("Shutter", "open", StringType, true, binding, true), Velt::DeviceOk);
    ASSERT_EQ(device.properties.CreateProperty("Line 1", "5", IntegerType, false, nullptr, true), Velt::DeviceOk);

    ASSERT_EQ(device.Initialize(), Velt::DeviceOk);
    EXPECT_EQ(AllNames(device.properties), (Texts{"Line 0", "Line 1", "Line 2", "Name", "Shutter"}));

    const Velt::Property* shutter = device.properties.Find("Shutter");
    EXPECT_EQ(shutter->ValueType(), StringType);
    EXPECT_EQ(TextOf(*shutter), "open");
    EXPECT_TRUE(shutter->IsReadOnly());
    // Even the row's allowed texts "0" and "1" are not added to a property that was there before.
    EXPECT_TRUE(shutter->AllowedValues().empty());
    EXPECT_EQ(shutter->Binding(), binding);
    EXPECT_EQ(destroyed, 0);

    const Velt::Property* line = device.properties.Find("Line 1");
    EXPECT_EQ(TextOf(*line), "5");
    EXPECT_EQ(line->Binding(), nullptr);
    EXPECT_TRUE(line->AllowedValues().empty());
    // The rows around them were created.
    EXPECT_NE(device.properties.Find("Line 2")->Binding(), nullptr);
}

constexpr auto NotAType = static_cast<Velt::PropertyType>(0);

// "A" is created, "B" is refused for its type, and "C" is a valid row that must not be reached.
constexpr PropertyDefinition<RecordingDevice> BadTypeRows[] = {
    {"A", IntegerType, false, "1", {"1"}, {&RecordingDevice::OnMember, 1}},
    {"B", NotAType, false, "2", {}, {&RecordingDevice::OnMember, 2}},
    {"C", IntegerType, false, "3", {}, {&RecordingDevice::OnMember, 3}},
};

// The third row repeats "A" with another type, value and argument, so a property overwritten by it
// would show in any of the three.
constexpr PropertyDefinition<RecordingDevice> RepeatedNameRows[] = {
    {"A", IntegerType, false, "1", {}, {&RecordingDevice::OnMember, 1}},
    {"B", StringType, false, "2", {}, {&RecordingDevice::OnMember, 2}},
    {"A", StringType, false, "3", {}, {&RecordingDevice::OnMember, 3}},
    {"C", IntegerType, false, "4", {}, {&RecordingDevice::OnMember, 4}},
};

// Used with an "A" that exists before the run. The first row is then skipped as already present,
// but the second still counts as a repetition within the rows and fails.
constexpr PropertyDefinition<RecordingDevice> RepeatedExistingNameRows[] = {
    {"A", IntegerType, false, "1", {}, {&RecordingDevice::OnMember, 1}},
    {"A", IntegerType, false, "2", {}, {&RecordingDevice::OnMember, 2}},
    {"B", IntegerType, false, "3", {}, {&RecordingDevice::OnMember, 3}},
};

// Rows before the failing one exist, it and the rest do not; its binding is freed (the
// sanitize build's leak check sees it otherwise).
TEST(PropertyDefinitions, AFailingRowStopsCreationAndItsCodeIsReturned)
{
    const struct {
        const char* what;
        const PropertyDefinition<RecordingDevice>* rows;
        std::size_t count;
        // Name of a property to create before the run, or null to start from an empty table.
        const char* presentBefore;
        int result;
        Texts names;
        const char* text;
        std::int32_t argument;
    } cases[] = {
        {"type the table refuses",
         BadTypeRows,
         std::size(BadTypeRows),
         nullptr,
         Velt::InvalidPropertyType,
         {"A"},
         "1",
         1},
        {"name repeated in the rows",
         RepeatedNameRows,
         std::size(RepeatedNameRows),
         nullptr,
         Velt::DuplicateProperty,
         {"A", "B"},
         "1",
         1},
        {"name present before and repeated",
         RepeatedExistingNameRows,
         std::size(RepeatedExistingNameRows),
         "A",
         Velt::DuplicateProperty,
         {"A"},
         "0",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PropertyTable table;
        RecordingDevice device;
        if (c.presentBefore != nullptr) {
            // Value "0" and argument 0 occur in no "A" row, so the checks below can tell this
            // property from one made by a row.
            ASSERT_EQ(table.CreateProperty(c.presentBefore, "0", IntegerType, false,
                                           new Velt::ActionEx<RecordingDevice>(&device, &RecordingDevice::OnMember, 0),
                                           false),
                      Velt::DeviceOk);
        }
        // The rows are reached through a pointer here, which has lost the array length, so the
        // count is passed along.
        EXPECT_EQ(Velt::CreateMissingProperties(table, device, c.rows, c.count), c.result);
        EXPECT_EQ(AllNames(table), c.names);

        // "A" is still the property of its first row (or the one present before).
        Velt::Property* first = table.Find("A");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->ValueType(), IntegerType);
        EXPECT_EQ(TextOf(*first), c.text);
        ASSERT_NE(first->Binding(), nullptr);
        // Running the binding is how the test learns whose it is: the recorded argument is the
        // number given in the row, or 0 for the property created beforehand.
        first->Binding()->Execute(first, Velt::ReadRequested);
        ASSERT_EQ(device.calls.size(), 1u);
        EXPECT_EQ(device.calls[0].argument, c.argument);
    }
}

} // namespace
