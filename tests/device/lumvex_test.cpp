// The shutter device end to end: the built module loaded as a host loads it, driven through
// Velt::Device and Velt::Shutter pointers, with the simulated driver recording every call
// and failing the calls a test asks it to.
#include "module_loader.h"
#include "simulated_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

std::string WrittenLevels(const NicaiuSimCallRecord& call)
{
    std::string text;
    // dataCount comes from the call and may exceed what the record can hold, so the loop also
    // stops at the array's capacity.
    for (DAQmxUInt32 i = 0; i < call.dataCount && i < NICAIU_SIM_DATA_SIZE; ++i)
        text += static_cast<char>('0' + call.data[i]);
    return text;
}

// The driver's latest error text on this thread, as the device printed it.
std::string ExpectedErrorLine()
{
    // This asks the driver itself, through the same function that the expected call lists show
    // after an error. Tests therefore compare CallNames before they call this helper, and call it
    // before another driver error on the thread can replace the text.
    char text[2048] = {};
    DAQmxGetExtendedErrorInfo(text, sizeof text);
    return std::string("DAQmx Error: ") + text + "\n";
}

// Gives each test a fresh device from the loaded module. Its two pointers address one object,
// which TearDown hands back to the module's own DeleteDevice while the module member is still
// alive.
class ShutterDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(module.IsLoaded()) << module.Error();
        ASSERT_TRUE(exports.Resolve(module)) << module.Error();
        device = exports.CreateDevice("HolbrinNI6501");
        ASSERT_NE(device, nullptr);
        // The cast is unchecked. It relies on "HolbrinNI6501" naming a shutter, which the first
        // test confirms through GetDeviceType.
        shutter = static_cast<Velt::Shutter*>(device);
    }

    // A test that deletes the device itself must set the pointer to null first. DeleteDevice
    // accepts null, as the DeviceFactory test checks.
    void TearDown() override { exports.DeleteDevice(device); }

    // Clears the log after success, so the calls a test then counts start after the task and
    // channel creation. A test that looks at the creation calls uses device->Initialize()
    // directly.
    void Initialize()
    {
        ASSERT_EQ(device->Initialize(), Velt::DeviceOk);
        driver.Clear();
    }

    std::string Read(const char* name)
    {
        // Zero-filled, so the buffer is a valid string even when the read fails. The failure is
        // recorded without stopping the test.
        char value[Velt::HostStringCapacity] = {};
        EXPECT_EQ(device->ReadProperty(name, value), Velt::DeviceOk) << name;
        return value;
    }

    bool IsOpen()
    {
        bool open = false;
        EXPECT_EQ(shutter->GetOpen(open), Velt::DeviceOk);
        return open;
    }

    // The levels of every line write recorded since the last Clear.
    std::vector<std::string> Writes() const
    {
        // Creation, stop, clear and error text calls are left out, so an empty result means that
        // no line write was made, not that the driver was left alone.
        std::vector<std::string> writes;
        for (const NicaiuSimCallRecord& call : driver.Calls()) {
            if (call.function == NICAIU_SIM_WRITE_DIGITAL_LINES)
                writes.push_back(WrittenLevels(call));
        }
        return writes;
    }

    // Members are destroyed in reverse order of declaration, so the driver object outlives the
    // module that calls into the driver.
    SimulatedDriver driver;
    LoadedModule module{VELT_MODULE_PATH};
    ModuleExports exports;
    Velt::Device* device = nullptr;
    // The same object as device, seen through the shutter interface. It is never deleted on its
    // own and dangles once device is deleted.
    Velt::Shutter* shutter = nullptr;
};

TEST_F(ShutterDevice, NewDeviceIsClosedAndHasNoProperties)
{
    EXPECT_FALSE(IsOpen());
    EXPECT_FALSE(device->IsBusy());
    EXPECT_EQ(shutter->Pulse(), Velt::UnsupportedCommand);
    EXPECT_TRUE(device->HasDelay());
    EXPECT_EQ(device->GetDeviceType(), Velt::ShutterDeviceType);
    EXPECT_EQ(device->GetPropertyCount(), 0u);
    char name[Velt::HostStringCapacity];
    EXPECT_TRUE(device->GetName(name));
    EXPECT_STREQ(name, "HolbrinNI6501");
    // Checked last, so it covers creation and each query above: none of them reaches the driver.
    EXPECT_TRUE(driver.Calls().empty());
}

TEST_F(ShutterDevice, InitializeOpensTheChannelOnceAndCreatesThePropertiesWithoutWriting)
{
    ASSERT_EQ(device->Initialize(), Velt::DeviceOk);
    const std::vector<NicaiuSimCallRecord> calls = driver.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].function, NICAIU_SIM_CREATE_TASK);
    EXPECT_STREQ(calls[0].name, "");
    EXPECT_EQ(calls[0].nullArguments, 0u);
    EXPECT_EQ(calls[1].function, NICAIU_SIM_CREATE_DO_CHAN);
    EXPECT_EQ(calls[1].task, calls[0].task);
    EXPECT_STREQ(calls[1].lines, "Dev1/port1/line0:7");
    EXPECT_STREQ(calls[1].name, "");
    EXPECT_EQ(calls[1].lineGrouping, DAQmx_Val_ChanForAllLines);

    // A second Initialize while the task is held succeeds without any driver call. The property
    // table below is read after both calls, so it also shows that repeating Initialize adds no
    // duplicate properties.
    driver.Clear();
    EXPECT_EQ(device->Initialize(), Velt::DeviceOk);
    EXPECT_TRUE(driver.Calls().empty());

    // The rows stand in the order in which GetPropertyNameAt returns the names, which is
    // alphabetical. "Shutter" reads "1" on a new device because that property counts the other way
    // round from SetOpen: 1 is closed and 0 is open. An allowed count of 0 means no list of
    // permitted values, as for "Value".
    const struct {
        const char* name;
        const char* value;
        Velt::PropertyType type;
        bool readOnly;
        unsigned allowed;
    } expected[] = {
        {"Description", "Holbrin NI port driver", Velt::StringType, true, 0},
        {"Direct Digital Out 0", "0", Velt::IntegerType, false, 2},
        {"Direct Digital Out 1", "0", Velt::IntegerType, false, 2},
        {"Direct Digital Out 2", "0", Velt::IntegerType, false, 2},
        {"Direct Digital Out 3", "0", Velt::IntegerType, false, 2},
        {"Direct Digital Out 4", "0", Velt::IntegerType, false, 2},
        {"Direct Digital Out 5", "0", Velt::IntegerType, false, 2},
        {"Direct Digital Out 6", "0", Velt::IntegerType, false, 2},
        {"Direct Digital Out 7", "0", Velt::IntegerType, false, 2},
        {"Name", "HolbrinNI6501", Velt::StringType, true, 0},
        {"Shutter", "1", Velt::IntegerType, false, 2},
        {"Value", "0", Velt::IntegerType, false, 0},
    };
    // Fatal on a mismatch, because the loop uses the table's size to index the device's
    // properties.
    ASSERT_EQ(device->GetPropertyCount(), std::size(expected));
    for (unsigned index = 0; index < std::size(expected); ++index) {
        const auto& property = expected[index];
        SCOPED_TRACE(property.name);
        char name[Velt::HostStringCapacity];
        ASSERT_TRUE(device->GetPropertyNameAt(index, name));
        EXPECT_STREQ(name, property.name);
        EXPECT_EQ(Read(property.name), property.value);
        Velt::PropertyType type{};
        // Both flags start at the opposite of the expected answer, so a query that returns
        // DeviceOk without setting its output is caught.
        bool readOnly = !property.readOnly, preInit = true;
        EXPECT_EQ(device->QueryPropertyType(property.name, type), Velt::DeviceOk);
        EXPECT_EQ(device->QueryReadOnly(property.name, readOnly), Velt::DeviceOk);
        EXPECT_EQ(device->QueryPreInit(property.name, preInit), Velt::DeviceOk);
        EXPECT_EQ(type, property.type);
        EXPECT_EQ(readOnly, property.readOnly);
        EXPECT_FALSE(preInit);
        ASSERT_EQ(device->CountAllowedValues(property.name), property.allowed);
        if (property.allowed == 2) {
            char value[Velt::HostStringCapacity];
            EXPECT_TRUE(device->GetAllowedValueAt(property.name, 0, value));
            EXPECT_STREQ(value, "0");
            EXPECT_TRUE(device->GetAllowedValueAt(property.name, 1, value));
            EXPECT_STREQ(value, "1");
        }
    }
    EXPECT_TRUE(Writes().empty());
}

TEST_F(ShutterDevice, WritesCarryEveryArgumentOfTheEightLineSample)
{
    Initialize();
    ASSERT_EQ(shutter->SetOpen(true), Velt::DeviceOk);
    ASSERT_EQ(device->WriteProperty("Value", "421"), Velt::DeviceOk);
    const std::vector<NicaiuSimCallRecord> calls = driver.Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const NicaiuSimCallRecord& call : calls) {
        EXPECT_EQ(call.function, NICAIU_SIM_WRITE_DIGITAL_LINES);
        EXPECT_NE(call.task, 0u);
        EXPECT_EQ(call.numSampsPerChan, 1);
        EXPECT_EQ(call.autoStart, 1u);
        EXPECT_EQ(call.timeout, 10.0);
        // The layout constant is signed in the driver's header while the record field is unsigned,
        // so the cast keeps the comparison between like types.
        EXPECT_EQ(call.dataLayout, static_cast<DAQmxUInt32>(DAQmx_Val_GroupByChannel));
        EXPECT_EQ(call.nullArguments, 0u);
        EXPECT_EQ(call.status, 0);
    }
    EXPECT_EQ(WrittenLevels(calls[0]), "00000000");
    EXPECT_EQ(WrittenLevels(calls[1]), "10100101");
    EXPECT_EQ(driver.Port1(), "10100101");
    EXPECT_EQ(Read("Value"), "421");
}

// One sequence of property writes and what it must leave behind. The device keeps a pattern
// whether or not the shutter is open, so linesAfter describes the properties, and the port matches
// it only when openAfter is true.
struct PatternCase {
    std::string name;
    bool openFirst;
    std::vector<std::pair<std::string, const char*>> writes; // property, value
    // One entry for each driver write, in order, not counting the opening that openFirst asks for.
    // Empty means the property writes must not reach the driver.
    std::vector<std::string> expectedWrites;                 // levels of each driver write
    const char* valueAfter;
    bool openAfter;
    std::string linesAfter; // what "Direct Digital Out 0" to 7 read, in that order
};

// Failure reports name the case rather than dump its bytes.
void PrintTo(const PatternCase& c, std::ostream* out) { *out << c.name; }

std::string LineName(int line) { return "Direct Digital Out " + std::to_string(line); }

// The eight levels with only the given line high.
std::string OnlyLine(int line)
{
    std::string levels(8, '0');
    levels[static_cast<std::size_t>(line)] = '1';
    return levels;
}

// The hand-written cases cover values wider than the port, the order of writes and closing. -1 has
// its low eight bits all set and drives "11111111"; 256 has none of them set, yet still makes a
// write, of "00000000". Closing after "Value" 5 writes zeros but keeps the pattern, so opening
// again writes "10100000" without a new value.
std::vector<PatternCase> PatternCases()
{
    std::vector<PatternCase> cases = {
        {"Value421", true, {{"Value", "421"}}, {"10100101"}, "421", true, "10100101"},
        {"ValueMinusOne", true, {{"Value", "-1"}}, {"11111111"}, "-1", true, "11111111"},
        {"ValueHighBitsOnly", true, {{"Value", "256"}}, {"00000000"}, "256", true, "00000000"},
        {"ClosedValueWaitsForOpening", false, {{"Value", "3"}, {"Shutter", "0"}}, {"11000000"}, "3", true, "11000000"},
        {"LineLeavesValue",
         true,
         {{"Value", "0"}, {"Direct Digital Out 3", "1"}},
         {"00000000", "00010000"},
         "0",
         true,
         "00010000"},
        // A line's own property drives it low as well as high.
        {"OpenLineLow",
         true,
         {{"Value", "255"}, {"Direct Digital Out 3", "0"}},
         {"11111111", "11101111"},
         "255",
         true,
         "11101111"},
        {"ClosedLineLow", false, {{"Value", "255"}, {"Direct Digital Out 3", "0"}}, {}, "255", false, "11101111"},
        {"ClosedLineWaitsForOpening",
         false,
         {{"Direct Digital Out 7", "1"}, {"Shutter", "0"}},
         {"00000001"},
         "0",
         true,
         "00000001"},
        {"ShutterOneClosesKeepingThePattern",
         true,
         {{"Value", "5"}, {"Shutter", "1"}, {"Shutter", "0"}},
         {"10100000", "00000000", "10100000"},
         "5",
         true,
         "10100000"},
        {"ShutterOneOnClosed", false, {{"Shutter", "1"}}, {"00000000"}, "0", false, "00000000"},
        {"ReadOnlyNameIgnored", true, {{"Name", "Other"}, {"Description", "x"}}, {}, "0", true, "00000000"},
    };
    // Every line through its own property: written while open it drives at once, written
    // while closed it waits for the opening.
    for (int line = 0; line < 8; ++line) {
        // The number keeps the generated names apart, since GoogleTest needs a distinct name for
        // each parameter of a suite.
        const std::string suffix = std::to_string(line);
        cases.push_back(
            {"OpenLine" + suffix, true, {{LineName(line), "1"}}, {OnlyLine(line)}, "0", true, OnlyLine(line)});
        // The property already reads back high although nothing has been written to the driver,
        // hence the empty write list beside a non-zero pattern.
        cases.push_back({"ClosedLine" + suffix, false, {{LineName(line), "1"}}, {}, "0", false, OnlyLine(line)});
    }
    return cases;
}

class ShutterPattern : public ShutterDevice, public ::testing::WithParamInterface<PatternCase> {};

// Runs the case's writes in order, then compares three views of the result: the driver writes, the
// device's properties and the port itself. The views differ by design while the shutter is closed:
// ClosedLineLow has "11101111" in its properties, no driver write, and a port still at "11111111".
TEST_P(ShutterPattern, DrivesTheLinesOnlyWhileOpen)
{
    const PatternCase& c = GetParam();
    Initialize();
    if (c.openFirst) {
        ASSERT_EQ(shutter->SetOpen(true), Velt::DeviceOk);
        // Drops the opening write from the log, so the case lists only the writes that its own
        // properties cause.
        driver.Clear();
    }
    for (const auto& write : c.writes)
        ASSERT_EQ(device->WriteProperty(write.first.c_str(), write.second), Velt::DeviceOk) << write.first;
    EXPECT_EQ(Writes(), c.expectedWrites);
    EXPECT_EQ(Read("Value"), c.valueAfter);
    EXPECT_EQ(IsOpen(), c.openAfter);
    // The property is the inverse of GetOpen: "0" when open, "1" when closed.
    EXPECT_EQ(Read("Shutter"), c.openAfter ? "0" : "1");
    std::string lines;
    for (int line = 0; line < 8; ++line)
        lines += Read(LineName(line).c_str());
    EXPECT_EQ(lines, c.linesAfter);
    // Closed, the lines are low once the device has written them; until then nothing has
    // driven them since power-up and their pull-ups hold them high.
    const std::string closedLevels = c.expectedWrites.empty() ? "11111111" : "00000000";
    EXPECT_EQ(driver.Port1(), c.openAfter ? c.linesAfter : closedLevels);
}

// The case's name becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Writes, ShutterPattern, ::testing::ValuesIn(PatternCases()),
                         [](const ::testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

TEST_F(ShutterDevice, RefusesValuesOutsideTheAllowedSetWithoutCallingTheDriver)
{
    Initialize();
    ASSERT_EQ(shutter->SetOpen(true), Velt::DeviceOk);
    driver.Clear();
    const std::pair<const char*, const char*> refused[] = {
        {"Shutter", "2"},
        {"Shutter", "01"},
        {"Shutter", ""},
        {"Direct Digital Out 0", "5"},
        {"Direct Digital Out 7", "1.0"},
        {"Direct Digital Out 3", " 1"},
    };
    for (const auto& write : refused) {
        SCOPED_TRACE(std::string(write.first) + "=" + write.second);
        EXPECT_EQ(device->WriteProperty(write.first, write.second), Velt::InvalidPropertyValue);
    }
    EXPECT_EQ(device->WriteProperty("Direct Digital Out 8", "1"), Velt::InvalidPropertyName);
    EXPECT_TRUE(driver.Calls().empty());
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Read("Direct Digital Out 0"), "0");
}

// With a task held, Shutdown first writes all lines low, and only then stops and clears the task,
// since the write needs the task. The open pattern was "01100000" from "Value" 6; the closing
// write is "00000000", yet "Value" still reads "6" because closing does not touch the properties.
TEST_F(ShutterDevice, ShutdownClosesReleasesTheTaskAndKeepsTheProperties)
{
    Initialize();
    ASSERT_EQ(device->WriteProperty("Value", "6"), Velt::DeviceOk);
    ASSERT_EQ(shutter->SetOpen(true), Velt::DeviceOk);
    driver.Clear();
    EXPECT_EQ(device->Shutdown(), Velt::DeviceOk);
    EXPECT_EQ(driver.CallNames(),
              (std::vector<std::string>{"DAQmxWriteDigitalLines", "DAQmxStopTask", "DAQmxClearTask"}));
    EXPECT_EQ(Writes(), std::vector<std::string>{"00000000"});
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Read("Value"), "6");
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 0u);
}

// How the device came to Shutdown: whether it holds a task, and how it lost it. The last four
// first lose the task to an error on their request, then do what their name says.
enum class TaskAtShutdown {
    Held,
    ReleasedByError,
    ReleasedByWarning,
    NeverCreated,
    // Here the fault hits the closing write that Shutdown itself makes, not the earlier request,
    // so the device still holds its task when Shutdown starts.
    CloseFailsWithError,
    CloseWarns,
    // Prepare picks out the states that begin with a failed write by comparing with >= against
    // this enumerator. A new state placed after it gets that first error too; one that should not
    // have it belongs above.
    ErrorThenWriteWithoutTask,
    ErrorThenFailedInitialize,
    ErrorThenInitializeAndWarning,
    ErrorThenInitializeAndGoodWrite,
};

struct ShutdownCase {
    const char* name;
    TaskAtShutdown task;
    // The state passed to SetOpen and also the one the device must report just before Shutdown.
    // States whose preparation ends in a close or a Shutdown therefore need false here.
    bool open;
    int expectedResult;
    std::vector<std::string> expectedCalls;
    bool printsError;
};

class ShutdownState : public ShutterDevice, public ::testing::WithParamInterface<ShutdownCase> {
protected:
    // Brings the device into the case's state and clears the log and captured output.
    void Prepare(const ShutdownCase& c)
    {
        // Output printed during preparation is captured and thrown away at the end. GoogleTest
        // allows one stdout capture at a time, so this one has to finish before the test starts
        // its own.
        CaptureStdout();
        if (c.task != TaskAtShutdown::NeverCreated) {
            ASSERT_EQ(device->Initialize(), Velt::DeviceOk);
        }
        // This depends on the order of the enumerators, not on a list of names.
        const bool errorFirst = c.task >= TaskAtShutdown::ErrorThenWriteWithoutTask;
        if (c.task == TaskAtShutdown::ReleasedByError || errorFirst)
            driver.FailNext(NICAIU_SIM_WRITE_DIGITAL_LINES, -200279);
        if (c.task == TaskAtShutdown::ReleasedByWarning)
            driver.FailNext(NICAIU_SIM_WRITE_DIGITAL_LINES, 200015);
        // Also before Initialize, and also with a failing write, the request sets the state.
        const bool writeFails =
            c.task == TaskAtShutdown::ReleasedByError || c.task == TaskAtShutdown::NeverCreated || errorFirst;
        // With no task held, or with an error from the driver, the request returns DeviceError but
        // the shutter still takes the requested state. A warning lets the request succeed while
        // the device gives up its task.
        ASSERT_EQ(shutter->SetOpen(c.open), writeFails ? Velt::DeviceError : Velt::DeviceOk);
        // Armed after the request, so the next write to meet it is the one inside Shutdown. It
        // stays armed through the driver.Clear() at the end of this method, which empties only the
        // log.
        if (c.task == TaskAtShutdown::CloseFailsWithError)
            driver.FailNext(NICAIU_SIM_WRITE_DIGITAL_LINES, -200279);
        if (c.task == TaskAtShutdown::CloseWarns)
            driver.FailNext(NICAIU_SIM_WRITE_DIGITAL_LINES, 200015);
        // The lines' doubt outlives writes without a task and an Initialize that fails.
        if (c.task == TaskAtShutdown::ErrorThenWriteWithoutTask) {
            // Two failed requests, the last one a close. The device then counts as closed, yet
            // Shutdown must still fail, because neither request reached the lines.
            ASSERT_EQ(shutter->SetOpen(true), Velt::DeviceError);
            ASSERT_EQ(shutter->SetOpen(false), Velt::DeviceError);
        }
        if (c.task == TaskAtShutdown::ErrorThenFailedInitialize) {
            // The error is on task creation, so the device is left without a task and without a
            // write that could settle where the lines stand.
            driver.FailNext(NICAIU_SIM_CREATE_TASK, -50103);
            ASSERT_EQ(device->Initialize(), Velt::DeviceError);
        }
        // A write with a new task that the driver takes clears it, a warning too.
        if (c.task == TaskAtShutdown::ErrorThenInitializeAndWarning ||
            c.task == TaskAtShutdown::ErrorThenInitializeAndGoodWrite) {
            ASSERT_EQ(device->Initialize(), Velt::DeviceOk);
            if (c.task == TaskAtShutdown::ErrorThenInitializeAndWarning)
                driver.FailNext(NICAIU_SIM_WRITE_DIGITAL_LINES, 200015);
            ASSERT_EQ(shutter->SetOpen(c.open), Velt::DeviceOk);
            // Without a task afterwards, as after the warning.
            if (c.task == TaskAtShutdown::ErrorThenInitializeAndGoodWrite) {
                // This Shutdown releases the new task after a good write, so the one under test
                // finds no task and no doubt left, and answers DeviceOk without a driver call.
                ASSERT_EQ(device->Shutdown(), Velt::DeviceOk);
            }
        }
        GetCapturedStdout();
        driver.Clear();
    }
};

TEST_P(ShutdownState, AnswersWhetherTheLinesWereLeftDriven)
{
    const ShutdownCase& c = GetParam();
    // A failed assertion inside Prepare returns only from Prepare. The wrapper makes it end the
    // test too, before results are judged from a half-prepared device.
    ASSERT_NO_FATAL_FAILURE(Prepare(c));
    ASSERT_EQ(IsOpen(), c.open);
    CaptureStdout();
    EXPECT_EQ(device->Shutdown(), c.expectedResult);
    const std::string printed = GetCapturedStdout();
    // Must come before the printed text is compared, since ExpectedErrorLine calls the driver as
    // well.
    EXPECT_EQ(driver.CallNames(), c.expectedCalls);
    EXPECT_EQ(printed, c.printsError ? ExpectedErrorLine() : "");
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 0u);

    // Shut down means no task: the next Initialize opens a new one.
    driver.Clear();
    // This holds even where Shutdown returned DeviceError: the device does not keep a failed state
    // that would block a new start.
    ASSERT_EQ(device->Initialize(), Velt::DeviceOk);
    EXPECT_EQ(driver.CallNames(), (std::vector<std::string>{"DAQmxCreateTask", "DAQmxCreateDOChan"}));
    EXPECT_EQ(Read("Shutter"), "1");
}

// A closing write that succeeds and one that only warns give this same list. An error adds
// DAQmxGetExtendedErrorInfo between the write and the stop.
const std::vector<std::string> CloseAndRelease{"DAQmxWriteDigitalLines", "DAQmxStopTask", "DAQmxClearTask"};

// Without a task, Shutdown makes no driver call and prints nothing, so its result rests on what is
// known of the lines. It is DeviceOk only if the shutter counts as closed and no earlier write
// error is left unsettled. A warning means the write was done, so ReleasedByWarningClosed
// succeeds, while ReleasedByWarningOpen fails because nothing remains to close the lines with.
INSTANTIATE_TEST_SUITE_P(
    Shutdown, ShutdownState,
    ::testing::Values(
        ShutdownCase{"HeldClosed", TaskAtShutdown::Held, false, Velt::DeviceOk, CloseAndRelease, false},
        ShutdownCase{"HeldOpen", TaskAtShutdown::Held, true, Velt::DeviceOk, CloseAndRelease, false},
        ShutdownCase{"CloseFailsWithError",
                     TaskAtShutdown::CloseFailsWithError,
                     true,
                     Velt::DeviceError,
                     {"DAQmxWriteDigitalLines", "DAQmxGetExtendedErrorInfo", "DAQmxStopTask", "DAQmxClearTask"},
                     true},
        ShutdownCase{"CloseWarns", TaskAtShutdown::CloseWarns, true, Velt::DeviceOk, CloseAndRelease, false},
        // The closing write failed: the lines may still be high.
        ShutdownCase{"ReleasedByErrorClosed", TaskAtShutdown::ReleasedByError, false, Velt::DeviceError, {}, false},
        ShutdownCase{"ReleasedByErrorOpen", TaskAtShutdown::ReleasedByError, true, Velt::DeviceError, {}, false},
        ShutdownCase{"ReleasedByWarningClosed", TaskAtShutdown::ReleasedByWarning, false, Velt::DeviceOk, {}, false},
        ShutdownCase{"ReleasedByWarningOpen", TaskAtShutdown::ReleasedByWarning, true, Velt::DeviceError, {}, false},
        ShutdownCase{"NeverCreatedClosed", TaskAtShutdown::NeverCreated, false, Velt::DeviceOk, {}, false},
        ShutdownCase{"NeverCreatedOpen", TaskAtShutdown::NeverCreated, true, Velt::DeviceError, {}, false},
        ShutdownCase{"ErrorThenWritesWithoutTask",
                     TaskAtShutdown::ErrorThenWriteWithoutTask,
                     false,
                     Velt::DeviceError,
                     {},
                     false},
        ShutdownCase{"ErrorThenFailedInitialize",
                     TaskAtShutdown::ErrorThenFailedInitialize,
                     false,
                     Velt::DeviceError,
                     {},
                     false},
        ShutdownCase{"ErrorThenInitializeAndWarningClose",
                     TaskAtShutdown::ErrorThenInitializeAndWarning,
                     false,
                     Velt::DeviceOk,
                     {},
                     false},
        ShutdownCase{"ErrorThenInitializeAndGoodClose",
                     TaskAtShutdown::ErrorThenInitializeAndGoodWrite,
                     false,
                     Velt::DeviceOk,
                     {},
                     false}),
    [](const ::testing::TestParamInfo<ShutdownCase>& info) { return info.param.name; });

TEST_F(ShutterDevice, InitializeAfterShutdownOpensANewChannelAndKeepsTheProperties)
{
    Initialize();
    ASSERT_EQ(device->WriteProperty("Value", "9"), Velt::DeviceOk);
    ASSERT_EQ(device->Shutdown(), Velt::DeviceOk);
    driver.Clear();
    ASSERT_EQ(device->Initialize(), Velt::DeviceOk);
    EXPECT_EQ(driver.CallNames(), (std::vector<std::string>{"DAQmxCreateTask", "DAQmxCreateDOChan"}));
    EXPECT_EQ(device->GetPropertyCount(), 12u);
    // A new channel starts from an empty pattern.
    EXPECT_EQ(Read("Value"), "0");
    EXPECT_EQ(Read("Direct Digital Out 0"), "0");
    ASSERT_EQ(shutter->SetOpen(true), Velt::DeviceOk);
    ASSERT_EQ(device->WriteProperty("Value", "129"), Velt::DeviceOk);
    EXPECT_EQ(driver.Port1(), "10000001");
}

// Initialize when the driver answers a status on task or channel creation: an error prints
// the driver's text, a warning prints nothing, and either fails Initialize and leaves no task.
struct InitializeFailureCase {
    const char* name;
    // The driver function whose next call gets the status.
    DAQmxInt32 function;
    // Negative is an error and positive a warning, as in the driver's own convention. Initialize
    // fails for both, unlike a line write, which fails only for an error.
    DAQmxInt32 status;
    std::vector<std::string> expectedCalls;
};

class InitializeFailure : public ShutterDevice, public ::testing::WithParamInterface<InitializeFailureCase> {};

// Checks that a failed Initialize leaves nothing behind: no live task, no properties, and no fault
// that would stop a second attempt.
TEST_P(InitializeFailure, FailsReleasesWhatWasCreatedAndLeavesTheDeviceWithoutProperties)
{
    const InitializeFailureCase& c = GetParam();
    driver.FailNext(c.function, c.status);
    CaptureStdout();
    EXPECT_EQ(device->Initialize(), Velt::DeviceError);
    const std::string printed = GetCapturedStdout();
    // Compared before ExpectedErrorLine below makes a driver call of its own.
    EXPECT_EQ(driver.CallNames(), c.expectedCalls);
    EXPECT_EQ(printed, c.status < 0 ? ExpectedErrorLine() : "");
    // What is released is the task that was created.
    for (const NicaiuSimCallRecord& call : driver.Calls()) {
        // The first recorded call is the task creation in each case here, so its handle is the one
        // that stop and clear must receive.
        if (call.function == NICAIU_SIM_STOP_TASK || call.function == NICAIU_SIM_CLEAR_TASK) {
            EXPECT_EQ(call.task, driver.Calls()[0].task);
        }
    }
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 0u);
    EXPECT_EQ(device->GetPropertyCount(), 0u);
    char value[Velt::HostStringCapacity];
    EXPECT_EQ(device->ReadProperty("Name", value), Velt::InvalidPropertyName);

    // The fault was for one call: the next Initialize succeeds.
    driver.Clear();
    EXPECT_EQ(device->Initialize(), Velt::DeviceOk);
    EXPECT_EQ(driver.CallNames(), (std::vector<std::string>{"DAQmxCreateTask", "DAQmxCreateDOChan"}));
    EXPECT_EQ(device->GetPropertyCount(), 12u);
}

// What is released follows from what was created. A failed task creation leaves nothing to stop or
// clear, but a warning there still yields a task, so it is released. The error text is fetched
// before the stop and clear calls, and for warnings it is not fetched at all.
INSTANTIATE_TEST_SUITE_P(
    Creation, InitializeFailure,
    ::testing::Values(
        InitializeFailureCase{
            "TaskError", NICAIU_SIM_CREATE_TASK, -50103, {"DAQmxCreateTask", "DAQmxGetExtendedErrorInfo"}},
        InitializeFailureCase{
            "TaskWarning", NICAIU_SIM_CREATE_TASK, 200015, {"DAQmxCreateTask", "DAQmxStopTask", "DAQmxClearTask"}},
        InitializeFailureCase{
            "ChannelError",
            NICAIU_SIM_CREATE_DO_CHAN,
            -200170,
            {"DAQmxCreateTask", "DAQmxCreateDOChan", "DAQmxGetExtendedErrorInfo", "DAQmxStopTask", "DAQmxClearTask"}},
        InitializeFailureCase{"ChannelWarning",
                              NICAIU_SIM_CREATE_DO_CHAN,
                              200015,
                              {"DAQmxCreateTask", "DAQmxCreateDOChan", "DAQmxStopTask", "DAQmxClearTask"}}),
    [](const ::testing::TestParamInfo<InitializeFailureCase>& info) { return info.param.name; });

// How the device stands at an Initialize, after "Value" 421 was written and the shutter opened.
enum class BeforeInitialize { TaskHeld, ShutDown, TaskLost };

struct InitializeStateCase {
    const char* name;
    BeforeInitialize state;
    // Arms an error for the next task creation. With a task already held, Initialize never gets
    // that far, so such a case still expects DeviceOk.
    bool initializeFails;
    int expectedResult;
    const char* valueAfter;
    const char* linesAfter; // what "Direct Digital Out 0" to 7 read, in that order
};

void PrintTo(const InitializeStateCase& c, std::ostream* out) { *out << c.name; }

class PatternAcrossInitialize : public ShutterDevice, public ::testing::WithParamInterface<InitializeStateCase> {};

// "Value" and the eight line properties are reset at different moments. Looking for a new task
// clears the lines at once; "Value" goes back to "0" only when the channel has been opened. After
// a failed Initialize the two therefore disagree: "Value" reads "421" while the lines read
// "00000000".
TEST_P(PatternAcrossInitialize, TheLinesStartOverWhenANewTaskIsSoughtAndValueWhenOneIsOpened)
{
    const InitializeStateCase& c = GetParam();
    Initialize();
    ASSERT_EQ(device->WriteProperty("Value", "421"), Velt::DeviceOk);
    ASSERT_EQ(shutter->SetOpen(true), Velt::DeviceOk);
    CaptureStdout();
    if (c.state == BeforeInitialize::ShutDown) {
        ASSERT_EQ(device->Shutdown(), Velt::DeviceOk);
    } else if (c.state == BeforeInitialize::TaskLost) {
        driver.FailNext(NICAIU_SIM_WRITE_DIGITAL_LINES, -200279);
        // Writes the same 421 again, so the pattern is unchanged and only the task is lost.
        ASSERT_EQ(device->WriteProperty("Value", "421"), Velt::DeviceError);
    }
    if (c.initializeFails)
        driver.FailNext(NICAIU_SIM_CREATE_TASK, -50103);
    EXPECT_EQ(device->Initialize(), c.expectedResult);
    // Ends the capture and drops the text; what is printed on failure is checked by other tests.
    GetCapturedStdout();

    EXPECT_EQ(Read("Value"), c.valueAfter);
    std::string lines;
    for (int line = 0; line < 8; ++line)
        lines += Read(LineName(line).c_str());
    EXPECT_EQ(lines, c.linesAfter);
    // Whether the shutter counts as open is kept through every Initialize.
    EXPECT_EQ(IsOpen(), c.state != BeforeInitialize::ShutDown);
}

// With the task held, nothing is reset and 421 keeps its pattern "10100101". The other states have
// no task, so each one clears the lines, and "Value" follows only where Initialize succeeds.
INSTANTIATE_TEST_SUITE_P(
    States, PatternAcrossInitialize,
    ::testing::Values(
        InitializeStateCase{"TaskHeld", BeforeInitialize::TaskHeld, false, Velt::DeviceOk, "421", "10100101"},
        InitializeStateCase{"TaskHeldAndCreationWouldFail", BeforeInitialize::TaskHeld, true, Velt::DeviceOk, "421",
                            "10100101"},
        InitializeStateCase{"AfterShutdown", BeforeInitialize::ShutDown, false, Velt::DeviceOk, "0", "00000000"},
        // A failed Initialize clears the pattern; "Value" starts over only with a new channel.
        InitializeStateCase{"FailedAfterShutdown", BeforeInitialize::ShutDown, true, Velt::DeviceError, "421",
                            "00000000"},
        InitializeStateCase{"AfterLostTask", BeforeInitialize::TaskLost, false, Velt::DeviceOk, "0", "00000000"},
        InitializeStateCase{"FailedAfterLostTask", BeforeInitialize::TaskLost, true, Velt::DeviceError, "421",
                            "00000000"}),
    [](const ::testing::TestParamInfo<InitializeStateCase>& info) { return info.param.name; });

// A request that writes the lines, made on a device holding its task with "Value" 421.
struct WriteRequest {
    const char* name;
    bool openBefore;
    // Selects the call: a null pointer sends the request through SetOpen, anything else through
    // WriteProperty under this name.
    const char* property; // null: SetOpen
    const char* value;    // the property's text, or "1"/"0" for SetOpen(true)/SetOpen(false)
    const char* levels;   // what the request writes
    bool openAfter;
};

// Opening and closing appear twice, through SetOpen and through the "Shutter" property, whose
// values run the other way: SetOpen "1" and "Shutter" "0" both open.
const WriteRequest WriteRequests[] = {
    {"Open", false, nullptr, "1", "10100101", true},
    {"Close", true, nullptr, "0", "00000000", false},
    {"ShutterZero", false, "Shutter", "0", "10100101", true},
    {"ShutterOne", true, "Shutter", "1", "00000000", false},
    {"Value", true, "Value", "5", "10100000", true},
    {"Line", true, "Direct Digital Out 1", "1", "11100101", true},
};

struct WriteStatusCase {
    WriteRequest request;
    DAQmxInt32 status;
};

class WriteStatus : public ShutterDevice, public ::testing::WithParamInterface<WriteStatusCase> {};

// Each request must cause exactly one line write, which gets the armed status. Either kind of
// status makes the device stop and clear its task; only an error also fails the request and prints
// the driver's text.
TEST_P(WriteStatus, ReleasesTheTaskAndFailsTheRequestOnlyForAnError)
{
    const WriteRequest& request = GetParam().request;
    const DAQmxInt32 status = GetParam().status;
    const bool error = status < 0;
    Initialize();
    ASSERT_EQ(device->WriteProperty("Value", "421"), Velt::DeviceOk);
    if (request.openBefore) {
        ASSERT_EQ(shutter->SetOpen(true), Velt::DeviceOk);
    }
    // Taken before the fault because an error must leave the port as it was: "10100101" if the
    // shutter was open, or the undriven "11111111" if nothing has been written yet.
    const std::string levelsBefore = driver.Port1();
    driver.Clear();

    driver.FailNext(NICAIU_SIM_WRITE_DIGITAL_LINES, status);
    CaptureStdout();
    // For SetOpen the value is only a flag, and any text other than "1" would close.
    const int result = request.property != nullptr ? device->WriteProperty(request.property, request.value)
                                                   : shutter->SetOpen(std::strcmp(request.value, "1") == 0);
    const std::string printed = GetCapturedStdout();
    EXPECT_EQ(result, error ? Velt::DeviceError : Velt::DeviceOk);
    EXPECT_EQ(driver.CallNames(),
              error ? (std::vector<std::string>{"DAQmxWriteDigitalLines", "DAQmxGetExtendedErrorInfo", "DAQmxStopTask",
                                                "DAQmxClearTask"})
                    : (std::vector<std::string>{"DAQmxWriteDigitalLines", "DAQmxStopTask", "DAQmxClearTask"}));
    EXPECT_EQ(printed, error ? ExpectedErrorLine() : "");
    // A warning comes with the write done; an error with nothing written.
    EXPECT_EQ(driver.Port1(), error ? levelsBefore : request.levels);
    // The state follows the request, as if the write had gone through.
    EXPECT_EQ(IsOpen(), request.openAfter);
    EXPECT_EQ(Read("Shutter"), request.openAfter ? "0" : "1");
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 0u);
}

// Pairs each request with one negative and one positive status, so both outcomes are tested for
// every way of causing a write.
std::vector<WriteStatusCase> WriteStatusCases()
{
    std::vector<WriteStatusCase> cases;
    for (const WriteRequest& request : WriteRequests) {
        cases.push_back({request, -200279});
        cases.push_back({request, 200015});
    }
    return cases;
}

void PrintTo(const WriteStatusCase& c, std::ostream* out) { *out << c.request.name << " " << c.status; }

INSTANTIATE_TEST_SUITE_P(Requests, WriteStatus, ::testing::ValuesIn(WriteStatusCases()),
                         [](const ::testing::TestParamInfo<WriteStatusCase>& info) {
                             // The request's name and the sign of the status together make the
                             // name unique, such as "OpenError" and "OpenWarning".
                             return std::string(info.param.request.name) +
                                    (info.param.status < 0 ? "Error" : "Warning");
                         });

// Once the task is lost, each write fails and prints the driver's last error again, so the
// operator sees the cause each time and not just once. The requests are still remembered: "Value"
// reads "3", and the last one, "Shutter" 1, leaves the device closed although no write was made.
TEST_F(ShutterDevice, AfterALostTaskEveryWriteFailsAndSaysSoUntilInitialize)
{
    Initialize();
    driver.FailNext(NICAIU_SIM_WRITE_DIGITAL_LINES, -200279);
    CaptureStdout();
    ASSERT_EQ(shutter->SetOpen(true), Velt::DeviceError);
    const std::string printed = GetCapturedStdout();
    EXPECT_NE(printed.find("-200279"), std::string::npos);

    const struct {
        const char* property;
        const char* value;
    } later[] = {{"Value", "3"}, {"Direct Digital Out 2", "1"}, {"Shutter", "1"}};
    for (const auto& write : later) {
        SCOPED_TRACE(write.property);
        CaptureStdout();
        EXPECT_EQ(device->WriteProperty(write.property, write.value), Velt::DeviceError);
        EXPECT_EQ(GetCapturedStdout(), ExpectedErrorLine());
    }
    EXPECT_EQ(Read("Value"), "3");
    EXPECT_FALSE(IsOpen());
}

// The parameter is the status that costs the device its task: an error or a warning must be
// recovered from in the same way.
class ShutterRecovery : public ShutterDevice, public ::testing::WithParamInterface<DAQmxInt32> {};

TEST_P(ShutterRecovery, InitializeAloneOpensANewTaskThatTheNextWriteUses)
{
    Initialize();
    ASSERT_EQ(device->WriteProperty("Value", "421"), Velt::DeviceOk);
    ASSERT_EQ(shutter->SetOpen(true), Velt::DeviceOk);
    // Copied before the log is cleared, to keep the old task's handle. "Value" was written while
    // closed and made no driver call, so the last record is the opening write.
    const NicaiuSimCallRecord lostTask = driver.Calls().back();
    driver.FailNext(NICAIU_SIM_WRITE_DIGITAL_LINES, GetParam());
    CaptureStdout();
    EXPECT_EQ(device->WriteProperty("Value", "5"), GetParam() < 0 ? Velt::DeviceError : Velt::DeviceOk);
    GetCapturedStdout();
    ASSERT_EQ(NicaiuSimLiveTaskCount(), 0u);

    driver.Clear();
    ASSERT_EQ(device->Initialize(), Velt::DeviceOk);
    const std::vector<NicaiuSimCallRecord> opened = driver.Calls();
    ASSERT_EQ(driver.CallNames(), (std::vector<std::string>{"DAQmxCreateTask", "DAQmxCreateDOChan"}));
    // A different handle proves that Initialize made a new task and did not go back to the one it
    // lost.
    EXPECT_NE(opened[0].task, lostTask.task);
    // A new task starts from an empty pattern; the open request stands.
    EXPECT_EQ(Read("Value"), "0");
    EXPECT_EQ(Read("Direct Digital Out 0"), "0");
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(device->GetPropertyCount(), 12u);

    driver.Clear();
    // The shutter still counts as open, so this drives the lines at once with no further SetOpen.
    // It must be a single call on the new task.
    ASSERT_EQ(device->WriteProperty("Value", "421"), Velt::DeviceOk);
    ASSERT_EQ(driver.Calls().size(), 1u);
    EXPECT_EQ(driver.Calls()[0].task, opened[0].task);
    EXPECT_EQ(driver.Port1(), "10100101");
}

INSTANTIATE_TEST_SUITE_P(AfterStatus, ShutterRecovery, ::testing::Values(-200279, 200015),
                         [](const ::testing::TestParamInfo<DAQmxInt32>& info) {
                             return info.param < 0 ? std::string("Error") : std::string("Warning");
                         });

// The task is lost here because the device is gone, not through an armed fault. The failed write
// reports -201003; Initialize then fails with -200220 while the device is away, and works once it
// is back, with no Shutdown in between.
TEST_F(ShutterDevice, UnpluggedDeviceFailsItsWritesAndInitializeAloneRecoversOnceItIsBack)
{
    Initialize();
    ASSERT_EQ(device->WriteProperty("Value", "421"), Velt::DeviceOk);
    ASSERT_EQ(shutter->SetOpen(true), Velt::DeviceOk);
    ASSERT_EQ(driver.Port1(), "10100101");

    ASSERT_EQ(NicaiuSimUnplug("Dev1"), 0);
    CaptureStdout();
    EXPECT_EQ(device->WriteProperty("Value", "5"), Velt::DeviceError);
    const std::string printed = GetCapturedStdout();
    EXPECT_EQ(printed, ExpectedErrorLine());
    EXPECT_NE(printed.find("Device cannot be accessed."), std::string::npos);
    EXPECT_NE(printed.find("-201003"), std::string::npos);
    // While it is away, no new channel can be made on it.
    CaptureStdout();
    EXPECT_EQ(device->Initialize(), Velt::DeviceError);
    EXPECT_NE(GetCapturedStdout().find("-200220"), std::string::npos);

    ASSERT_EQ(NicaiuSimReplug("Dev1"), 0);
    ASSERT_EQ(device->Initialize(), Velt::DeviceOk);
    ASSERT_EQ(device->WriteProperty("Value", "421"), Velt::DeviceOk);
    // The shutter already counted as open through both Initialize calls, so this repeats the
    // levels that the line above has driven.
    ASSERT_EQ(shutter->SetOpen(true), Velt::DeviceOk);
    EXPECT_EQ(driver.Port1(), "10100101");
    // DeviceOk shows that the good writes on the new task have settled the doubt left by the
    // failed one.
    EXPECT_EQ(device->Shutdown(), Velt::DeviceOk);
}

// Deleting neither drives the lines low nor clears the task. A host that wants the lines closed
// has to call Shutdown first.
TEST_F(ShutterDevice, DeletingAnInitializedDeviceMakesNoDriverCall)
{
    Initialize();
    exports.DeleteDevice(device);
    // Keeps TearDown from deleting the same device again.
    device = nullptr;
    EXPECT_TRUE(driver.Calls().empty());
}

// Both devices use the same eight lines, so only one of them can hold a task for them at a time.
// The second one's failed Initialize and its deletion must not disturb the first, which then
// drives "Value" 2 as "01000000". After the first shuts down the lines are free, and a third
// device can open them.
TEST_F(ShutterDevice, TwoDevicesLiveSideBySide)
{
    Velt::Device* second = exports.CreateDevice("HolbrinNI6501");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, device);
    Initialize();
    // The lines are held by the first device's task.
    CaptureStdout();
    EXPECT_EQ(second->Initialize(), Velt::DeviceError);
    EXPECT_EQ(GetCapturedStdout(), ExpectedErrorLine());
    exports.DeleteDevice(second);

    ASSERT_EQ(device->WriteProperty("Value", "2"), Velt::DeviceOk);
    ASSERT_EQ(shutter->SetOpen(true), Velt::DeviceOk);
    EXPECT_EQ(driver.Port1(), "01000000");
    ASSERT_EQ(device->Shutdown(), Velt::DeviceOk);

    Velt::Device* third = exports.CreateDevice("HolbrinNI6501");
    EXPECT_EQ(third->Initialize(), Velt::DeviceOk);
    EXPECT_EQ(third->Shutdown(), Velt::DeviceOk);
    exports.DeleteDevice(third);
}

// Uses no fixture, so no device exists except the ones it creates. The refused names cover null,
// empty text, different case, one character too few, one too many and a trailing space: the match
// is on the whole name.
TEST(DeviceFactory, CreatesOnlyTheExactNameAndDeletesNullQuietly)
{
    LoadedModule module{VELT_MODULE_PATH};
    ModuleExports exports;
    ASSERT_TRUE(exports.Resolve(module)) << module.Error();
    const char* refused[] = {nullptr, "", "holbrinni6501", "HolbrinNI650", "HolbrinNI65011", "HolbrinNI6501 "};
    for (const char* name : refused)
        EXPECT_EQ(exports.CreateDevice(name), nullptr) << (name ? name : "(null)");
    exports.DeleteDevice(nullptr);

    // The catalogue has not been filled; creation does not need it.
    ASSERT_EQ(exports.GetNumberOfDevices(), 0u);
    // Works with the device count still at 0, so a host may create a device by name without
    // listing the devices first.
    Velt::Device* device = exports.CreateDevice("HolbrinNI6501");
    ASSERT_NE(device, nullptr);
    exports.DeleteDevice(device);
}

} // namespace
