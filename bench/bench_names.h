// The benchmarks' registration, and the names the summary singles out: the floor every host
// call is held against, the write with a time target, and the one call allowed to allocate.
#ifndef VELT_BENCH_NAMES_H
#define VELT_BENCH_NAMES_H

namespace VeltBench {

constexpr const char* FloorName = "DAQmxWriteDigitalLines (floor)";
constexpr const char* WriteValueOpenName = "WriteProperty(Value) open";
// The same write and the floor in alternating batches, reporting their ratio.
constexpr const char* PairedName = "WriteProperty(Value) open / floor, paired";
constexpr const char* PairedRatioCounter = "x floor";
constexpr const char* LifecycleName = "CreateDevice+Initialize+Shutdown+DeleteDevice";
// Prefix of the table-scaling benchmarks; the property count follows after a slash.
constexpr const char* TablePrefix = "Table ";

void RegisterHostCallBenchmarks();
void RegisterTableScalingBenchmarks();

} // namespace VeltBench

#endif // VELT_BENCH_NAMES_H
