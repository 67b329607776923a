// A Windows host in miniature: loads the module from its build folder with LoadLibrary, and
// drives the shutter through the simulated driver (nicaiu.dll) that the module loads when the
// device is initialized; without a driver to be found, Initialize says why.
#include "module_loader.h"
#include "nicaiu_sim.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

const char* const DeviceName = "HolbrinNI6501";

// Windows compares paths without case and with either separator.
std::string ComparablePath(std::string path)
{
    for (char& c : path)
        c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

std::string FolderOf(HMODULE module)
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/"));
}

// The simulator's control functions, looked up in the nicaiu.dll on the DLL search path: the
// host itself does not link the driver, and the module loads the same file on Initialize.
struct SimulatorControl {
    HMODULE driver = nullptr;
    decltype(&NicaiuSimReset) Reset = nullptr;
    decltype(&NicaiuSimAddFault) AddFault = nullptr;
    decltype(&NicaiuSimCallCount) CallCount = nullptr;
    decltype(&NicaiuSimGetPortLevels) GetPortLevels = nullptr;

    ~SimulatorControl()
    {
        if (driver != nullptr)
            FreeLibrary(driver);
    }

    bool Resolve()
    {
        driver = LoadLibraryA("nicaiu.dll");
        if (driver == nullptr)
            return false;
        Find(Reset, "NicaiuSimReset");
        Find(AddFault, "NicaiuSimAddFault");
        Find(CallCount, "NicaiuSimCallCount");
        Find(GetPortLevels, "NicaiuSimGetPortLevels");
        return Reset && AddFault && CallCount && GetPortLevels;
    }

    template <typename Fn>
    void Find(Fn& function, const char* name)
    {
        function = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(driver, name)));
    }

    // Port 1 of Dev1, line 0 first, as "10100101".
    std::string Port1() const
    {
        std::array<DAQmxUInt8, 8> levels{};
        if (GetPortLevels("Dev1", 1, levels.data()) != 0)
            return "unreadable";
        std::string text;
        for (const DAQmxUInt8 level : levels)
            text += static_cast<char>('0' + level);
        return text;
    }
};

class HostSmoke : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(module.IsLoaded()) << VELT_MODULE_PATH << ": " << module.Error();
        ASSERT_TRUE(exports.Resolve(module)) << module.Error();
        ASSERT_TRUE(simulator.Resolve()) << "no simulator's nicaiu.dll on the search path";
        simulator.Reset();
        exports.InitializeModuleData();
        device = exports.CreateDevice(DeviceName);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->Initialize(), Velt::DeviceOk);
    }

    void TearDown() override
    {
        if (device != nullptr) {
            EXPECT_EQ(device->Shutdown(), Velt::DeviceOk);
            exports.DeleteDevice(device);
        }
    }

    LoadedModule module{VELT_MODULE_PATH};
    ModuleExports exports;
    SimulatorControl simulator;
    Velt::Device* device = nullptr;

    Velt::Shutter& Shutter() { return *static_cast<Velt::Shutter*>(device); }

    void ExpectLowOnlyAfterInitializeAndClose();

    void FailNextWrite()
    {
        const DAQmxUInt32 next = simulator.CallCount(NICAIU_SIM_WRITE_DIGITAL_LINES) + 1;
        ASSERT_EQ(simulator.AddFault(NICAIU_SIM_WRITE_DIGITAL_LINES, next, -200103), 0);
    }

    // Opens the shutter with standard output as a host without a console has it: the NUL
    // device, or no handle at all.
    int OpenWithoutConsole(bool noHandle)
    {
        std::fflush(stdout);
        const int output = _fileno(stdout);
        const int console = _dup(output);
        const int nul = _open("NUL", _O_WRONLY);
        if (noHandle)
            _close(output);
        else
            _dup2(nul, output);
        const int result = Shutter().SetOpen(true);
        // Text the C runtime held back for want of a handle is dropped, not shown later.
        _dup2(nul, output);
        std::fflush(stdout);
        std::clearerr(stdout);
        _dup2(console, output);
        _close(console);
        _close(nul);
        return result;
    }
};

TEST_F(HostSmoke, DriverIsTheSimulatorFoundOnTheSearchPath)
{
    EXPECT_EQ(ComparablePath(FolderOf(simulator.driver)), ComparablePath(VELT_DRIVER_DIR));
    EXPECT_NE(ComparablePath(FolderOf(simulator.driver)), ComparablePath(FolderOf(nullptr)));
    // The module's driver, named by VELT_DAQMX_LIBRARY, is that same loaded copy.
    EXPECT_EQ(GetModuleHandleA("nicaiu.dll"), simulator.driver);
}

TEST_F(HostSmoke, ValueReachesTheLinesWhenOpenedAndClosingDrivesThemLow)
{
    ASSERT_EQ(device->GetDeviceType(), Velt::ShutterDeviceType);
    ASSERT_EQ(device->WriteProperty("Value", "421"), Velt::DeviceOk);
    EXPECT_EQ(simulator.Port1(), "11111111") << "closed and never written: the pull-ups hold every line high";

    ASSERT_EQ(Shutter().SetOpen(true), Velt::DeviceOk);
    // 421 is 0x1A5: bits 0, 2, 5 and 7 of the low byte drive lines 0, 2, 5 and 7.
    EXPECT_EQ(simulator.Port1(), "10100101");
    bool open = false;
    EXPECT_EQ(Shutter().GetOpen(open), Velt::DeviceOk);
    EXPECT_TRUE(open);

    ASSERT_EQ(Shutter().SetOpen(false), Velt::DeviceOk);
    EXPECT_EQ(simulator.Port1(), "00000000");
}

// After a failed write the lines count as possibly driven: a second Shutdown says so too,
// until Initialize opens a new task and a close drives them low.
void HostSmoke::ExpectLowOnlyAfterInitializeAndClose()
{
    EXPECT_EQ(device->Shutdown(), Velt::DeviceError);
    ASSERT_EQ(device->Initialize(), Velt::DeviceOk);
    EXPECT_EQ(static_cast<Velt::Shutter*>(device)->SetOpen(false), Velt::DeviceOk);
    EXPECT_EQ(simulator.Port1(), "00000000");
}

// A GUI host has no console: its standard output is the NUL device or no handle at all.
// The device's error line then goes nowhere, and the failed write is still reported.
TEST_F(HostSmoke, DriverErrorIsReportedWhenStandardOutputIsTheNulDevice)
{
    ASSERT_EQ(device->WriteProperty("Value", "1"), Velt::DeviceOk);
    FailNextWrite();
    EXPECT_EQ(OpenWithoutConsole(false), Velt::DeviceError);
    EXPECT_EQ(simulator.Port1(), "11111111") << "the failed write drove nothing";
    // The open request stands with its task gone: Shutdown cannot close, and says so.
    EXPECT_EQ(device->Shutdown(), Velt::DeviceError);
    ExpectLowOnlyAfterInitializeAndClose();
}

TEST_F(HostSmoke, DriverErrorIsReportedWhenStandardOutputHasNoHandle)
{
    ASSERT_EQ(device->WriteProperty("Value", "1"), Velt::DeviceOk);
    FailNextWrite();
    EXPECT_EQ(OpenWithoutConsole(true), Velt::DeviceError);
    EXPECT_EQ(simulator.Port1(), "11111111") << "the failed write drove nothing";
    // The open request stands with its task gone: Shutdown cannot close, and says so.
    EXPECT_EQ(device->Shutdown(), Velt::DeviceError);
    ExpectLowOnlyAfterInitializeAndClose();
}

// Without a driver to be found the module still loads and lists its device; Initialize
// answers 1, and the device's text for it names the library, Windows' words and the fix.
TEST(HostWithoutDriver, ModuleLoadsAndInitializeSaysWhyItFailed)
{
    LoadedModule module{VELT_MODULE_PATH};
    ASSERT_TRUE(module.IsLoaded()) << module.Error();
    ModuleExports exports;
    ASSERT_TRUE(exports.Resolve(module)) << module.Error();
    exports.InitializeModuleData();
    EXPECT_EQ(exports.GetNumberOfDevices(), 1u);
    Velt::Device* device = exports.CreateDevice(DeviceName);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Initialize(), Velt::DeviceError);
    EXPECT_EQ(GetModuleHandleA("nicaiu.dll"), nullptr);
    char text[Velt::HostStringCapacity];
    ASSERT_TRUE(device->DescribeError(Velt::DeviceError, text));
    const std::string described = text;
    EXPECT_EQ(described.rfind("Unknown error in the device: cannot load the NI-DAQmx driver (tried nicaiu.dll: "
                              "error 126: ",
                              0),
              0u)
        << described;
    EXPECT_NE(described.find("): install NI-DAQmx, or set VELT_DAQMX_LIBRARY"), std::string::npos) << described;
    ASSERT_TRUE(device->DescribeError(Velt::DeviceError, text));
    EXPECT_STREQ(text, "Unknown error in the device");
    EXPECT_EQ(device->Shutdown(), Velt::DeviceOk);
    exports.DeleteDevice(device);
}

} // namespace
