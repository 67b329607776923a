#!/usr/bin/env python3
# Writes the seed corpus of the fuzz targets (fuzz/corpus/<target>/): short call sequences
# that reach the main paths at once, in the input format the targets decode.
#
# Run again after changing how a target reads its input: python3 fuzz/make_seed_corpus.py
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent

# ---- host_calls_fuzzer: the order of its Operation enum and of its tables.
OPERATIONS = """InitializeModuleData GetNumberOfDevices GetDeviceName GetDeviceDescription GetVersions
    CreateDevice DeleteDevice AddFault ClearFaults ResetDriver GetPropertyCount ReadProperty WriteProperty
    HasProperty GetPropertyNameAt QueryReadOnly QueryPreInit QueryHasLimits QueryLowerLimit QueryUpperLimit
    QueryPropertyType CountAllowedValues GetAllowedValueAt QuerySequenceable QuerySequenceMaxLength
    StartSequence StopSequence ClearSequence AppendToSequence SendSequence DescribeError IsBusy Delay HasDelay
    HostHandle Label ModuleName Description Initialize Shutdown GetDeviceType GetName SetHostCallback Hooks
    ProbeStatus ParentId SetOpen GetOpen Pulse""".split()
OP = {name: index for index, name in enumerate(OPERATIONS)}
# The target picks among the names the device lists, which come in byte order.
PROPERTY = {name: index for index, name in enumerate(sorted(
    ["Name", "Description", "Shutter", "Value"] + [f"Direct Digital Out {n}" for n in range(8)]))}
VALUE = {"0": 0, "1": 1, "-1": 2, "2": 3, "421": 4, "255": 5, "256": 6, "2147483647": 7}
CREATE_TASK, CREATE_DO_CHAN, WRITE_DIGITAL_LINES = 0, 1, 2
FAULT = {-200279: 0, -50103: 1, -200170: 2, 200015: 7}


def name(property_name):
    return [0, PROPERTY[property_name]]


def long_name(property_name, length, piece=b"#"):
    return [4, PROPERTY[property_name]] + list(struct.pack("<H", length)) + [len(piece)] + list(piece)


def value(text):
    return [0, VALUE[text]]


def long_text(length, piece=b"ab\x01\xff"):
    return [0] + list(struct.pack("<H", length)) + [len(piece)] + list(piece)


def create(slot):
    return [OP["CreateDevice"], slot, 1, 1, 0]


def on(slot, operation, *arguments):
    return [OP[operation], slot] + [byte for argument in arguments for byte in argument]


def write(slot, property_name, text):
    return on(slot, "WriteProperty", name(property_name), value(text))


def fault_next(function, status):
    return [OP["AddFault"], function, 1, 1, FAULT[status]]


def last_error(slot):
    return on(slot, "DescribeError", [3])


HOST_CALLS = {
    "lifecycle": create(0) + on(0, "Initialize") + write(0, "Value", "421") + on(0, "SetOpen", [1])
    + on(0, "ReadProperty", name("Value")) + write(0, "Direct Digital Out 3", "1") + on(0, "GetOpen")
    + write(0, "Shutter", "1") + on(0, "SetOpen", [0]) + on(0, "Shutdown") + on(0, "Initialize")
    + on(0, "Shutdown") + [OP["DeleteDevice"], 0],
    "two_devices": create(0) + create(1) + on(0, "Initialize") + on(1, "Initialize") + last_error(1)
    + on(0, "Shutdown") + on(1, "Initialize") + write(1, "Value", "-1") + on(1, "SetOpen", [1])
    + [OP["DeleteDevice"], 0] + on(1, "Shutdown"),
    "driver_faults": create(0) + fault_next(CREATE_DO_CHAN, -200170) + on(0, "Initialize") + last_error(0)
    + on(0, "Initialize") + fault_next(WRITE_DIGITAL_LINES, -200279) + on(0, "SetOpen", [1]) + last_error(0)
    + write(0, "Value", "2") + fault_next(WRITE_DIGITAL_LINES, 200015) + on(0, "SetOpen", [0])
    + [OP["ResetDriver"]] + on(0, "Shutdown") + on(0, "Initialize") + on(0, "SetOpen", [1]),
    "long_texts": create(0) + on(0, "Label", long_text(2000)) + on(0, "ModuleName", long_text(1023, b"m"))
    + on(0, "Description", long_text(1024, b"d")) + on(0, "ParentId", long_text(1100)) + on(0, "Initialize")
    + on(0, "ReadProperty", long_name("Value", 1500)) + on(0, "DescribeError", [5, 10])
    + on(0, "WriteProperty", long_name("Shutter", 2000), [3] + list(struct.pack("<H", 2500)) + [1, ord("9")]),
    "catalogue": [OP["GetNumberOfDevices"], OP["InitializeModuleData"], OP["GetDeviceName"], 0, 0, 0, 4]
    + [OP["GetDeviceName"], 0, 0, 0, 3] + [OP["GetDeviceDescription"], 1, 0, 0, 0, 5]
    + [OP["GetDeviceDescription"], 1, 0, 0, 0, 4] + [OP["GetVersions"]] + create(1) + [OP["DeleteDevice"], 1],
    "property_browser": create(0) + on(0, "Initialize") + on(0, "GetPropertyCount")
    + on(0, "GetPropertyNameAt", [1]) + on(0, "GetPropertyNameAt", [2]) + on(0, "QueryReadOnly", name("Name"))
    + on(0, "QueryPropertyType", name("Value")) + on(0, "QueryHasLimits", name("Value"))
    + on(0, "CountAllowedValues", name("Shutter")) + on(0, "GetAllowedValueAt", name("Shutter"), [1])
    + on(0, "QuerySequenceable", name("Value")) + on(0, "StartSequence", name("Value")) + last_error(0)
    + on(0, "AppendToSequence", name("Value"), value("1")) + on(0, "Delay", [1, 3]) + on(0, "HostHandle", [1, 2, 3, 4])
    + on(0, "Hooks") + on(0, "ProbeStatus") + on(0, "GetName") + on(0, "IsBusy") + on(0, "Pulse"),
    "refused_writes": create(0) + on(0, "Initialize") + write(0, "Shutter", "2") + last_error(0)
    + write(0, "Direct Digital Out 0", "256") + write(0, "Name", "421")
    + on(0, "WriteProperty", [2, 12], value("1")) + last_error(0),
}

# ---- property_conversions_fuzzer: operation byte (modulo 12), then its decisions.
CONVERSIONS = {
    "texts": [0, 0, 5, 0, 0, 17, 0, 0, 21, 0, 0, 26, 0, 1, 4, 11, 0, 3, 0, 30, 100, 3, ord("1"), ord("0"), ord("0")],
    "integer_and_float": [2, 0, 3, 2, 0, 8, 3, 1, 8, 4, 0, 13, 4, 0, 17, 5, 1, 14, 5, 1, 3, 4, 0, 18],
    "limits": [6, 1, 2, 1, 10, 1, 4, 0, 14, 4, 0, 15, 6, 0, 1, 3, 1, 6, 2, 0, 4, 2, 0, 1],
    "strings_and_table": [7, 0, 29, 8, 1, 0, 0, 0x80, 1, 5,
                          9, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0,
                          9, 2, 3, ord("a"), ord("b"), ord("c"), 0, 0, 0, 0, 1, 0, 7, 0, 1, 1, 0, 1, 0,
                          9, 0, 5, 0, 0, 0, 0, 2, 0, 0, 1, 1, 0, 1, 1, ord("I"),
                          10, 1, 0, 0, 4, 10, 1, 1, 0, 2, 10, 0, 5, 0, 1, 11, 1, 11, 0],
    "formats": [1, 1, 12, 1, 2, 3, 4, 1, 1, 17, 0, 0, 0, 0x80, 1, 0, 0x9a, 0x99, 0x99, 0x99, 0x99, 0x99, 0xb9, 0x3f,
                7, 0, 0, 0],
}

# ---- simulator_settings_fuzzer: the texts of NICAIU_SIM_DEVICES, _LOG, _FAULTS, _UNPLUG,
# _WIRES, _VCD and _CALL_LATENCY_US, one a line.
SETTINGS = {
    "defaults": "",
    "loopback": "\n\n\n\nDev1/port1=Dev1/port0\n",
    "wiring_faults": "Dev1, Dev2\n1\n\nDev2@3-7\nDev1/port1=Dev1/port0,Dev1/port0/line3=broken,"
    "Dev1/port0/line2=low,Dev1/port1/line4:5=Dev1/port0/line5:4,Dev1/port0/line6=Dev2/port0/line6\nout.vcd",
    "faults_and_unplug": "Rig_A,dev1\n0\nDAQmxReadDigitalLines@2=-200279, DAQmxCreateDIChan=-50103\n"
    "dev1 @ 1\nrig_a/port2/line7:0=Dev1/port2\n",
    "no_device": "none\n\n\nDev1@1\nDev1/port1=Dev1/port0\n",
    "malformed": "Dev1,,Dev1\nyes\nDAQmxStopTask@0=-1\nDev1@4-4\nDev1/port1=Dev1/port0/line0:3\n\n1000001\n",
    "call_latency": "\n\n\n\n\n\n1000, DAQmxWriteDigitalLines@5=1000000,DAQmxCreateTask=0\n",
}


def write_corpus(target, seeds):
    folder = HERE / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    for seed_name, data in seeds.items():
        (folder / seed_name).write_bytes(bytes(data))


if __name__ == "__main__":
    write_corpus("host_calls_fuzzer", HOST_CALLS)
    write_corpus("property_conversions_fuzzer", CONVERSIONS)
    write_corpus("simulator_settings_fuzzer", {name: text.encode() for name, text in SETTINGS.items()})
