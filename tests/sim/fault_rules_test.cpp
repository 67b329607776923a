// Scripted statuses: which calls the rules hit, malformed rule texts, what a faulted call
// does (nothing for an error, everything for a warning), and the text that explains it.
#include "sim_test_support.h"

namespace {

// Calls the function once in a way that succeeds when no rule applies. Writes, reads and
// stops go to writer (an input task for reads); the other calls make what they need.
DAQmxInt32 CallOnce(int function, DAQmxTaskHandle writer)
{
    DAQmxTaskHandle task = nullptr;
    DAQmxInt32 status = 0;
    switch (function) {
    case NICAIU_SIM_CREATE_TASK:
        return DAQmxCreateTask("", &task);
    case NICAIU_SIM_CREATE_DO_CHAN:
        // The status of this helper call is ignored, as only the channel call is under test.
        // Clearing the task afterwards frees line0, so that the next of the four calls can reserve
        // it again, and the status is saved first so that the clear cannot replace it.
        DAQmxCreateTask("", &task);
        status = DAQmxCreateDOChan(task, "Dev1/port0/line0", "", DAQmx_Val_ChanForAllLines);
        DAQmxClearTask(task);
        return status;
    case NICAIU_SIM_WRITE_DIGITAL_LINES:
        return WriteOnce(writer, Bits("1"));
    case NICAIU_SIM_STOP_TASK:
        return DAQmxStopTask(writer);
    case NICAIU_SIM_CLEAR_TASK:
        // A clear uses up its task, so each call needs a fresh one.
        DAQmxCreateTask("", &task);
        return DAQmxClearTask(task);
    case NICAIU_SIM_CREATE_DI_CHAN:
        DAQmxCreateTask("", &task);
        status = DAQmxCreateDIChan(task, "Dev1/port0/line1", "", DAQmx_Val_ChanForAllLines);
        DAQmxClearTask(task);
        return status;
    // Only here must writer be an input task. Its single line needs one byte for one sample, well
    // within the eight given.
    case NICAIU_SIM_READ_DIGITAL_LINES: {
        DAQmxUInt8 data[8];
        return DAQmxReadDigitalLines(writer, 1, 10.0, DAQmx_Val_GroupByChannel, data, sizeof data, nullptr, nullptr,
                                     nullptr);
    }
    default: {
        // The buffer is large because a cut text would answer with the size needed, a positive
        // status that would look like a scripted warning.
        char text[2048];
        return DAQmxGetExtendedErrorInfo(text, sizeof text);
    }
    }
}

// The function is one of the NICAIU_SIM_ constants that CallOnce switches on, and statuses must
// hold four entries to compare equal to what the loop collects.
struct RulesCase {
    const char* rules;
    int function;
    std::vector<DAQmxInt32> statuses; // of its calls 1 to 4
};

// The rows fix the precedence. A numbered rule beats an every-call rule whichever comes first: -1
// for every stop plus 0 for stop 2 gives -1, 0, -1, -1. Of two rules for the same call the later
// wins, so the second channel call answers -200170. Blanks around the parts and a plus sign are
// accepted. The lowest status is spelled -2147483647 - 1 because 2147483648 does not fit a 32-bit
// int.
const RulesCase kRulesCases[] = {
    {"DAQmxWriteDigitalLines@3=-200279", NICAIU_SIM_WRITE_DIGITAL_LINES, {0, 0, -200279, 0}},
    {"DAQmxCreateTask=-50103", NICAIU_SIM_CREATE_TASK, {-50103, -50103, -50103, -50103}},
    {"DAQmxStopTask=-1, DAQmxStopTask@2=0", NICAIU_SIM_STOP_TASK, {-1, 0, -1, -1}},
    {" DAQmxClearTask @ 1 = +5 ", NICAIU_SIM_CLEAR_TASK, {5, 0, 0, 0}},
    {"DAQmxCreateDOChan@2=-200220,DAQmxCreateDOChan@2=-200170", NICAIU_SIM_CREATE_DO_CHAN, {0, -200170, 0, 0}},
    {"DAQmxGetExtendedErrorInfo@1=-1,DAQmxWriteDigitalLines=-2", NICAIU_SIM_GET_EXTENDED_ERROR_INFO, {-1, 0, 0, 0}},
    {"DAQmxWriteDigitalLines@4=-2147483648", NICAIU_SIM_WRITE_DIGITAL_LINES, {0, 0, 0, -2147483647 - 1}},
    {"DAQmxCreateDIChan@2=-200220", NICAIU_SIM_CREATE_DI_CHAN, {0, -200220, 0, 0}},
    {"DAQmxReadDigitalLines=-200279,DAQmxReadDigitalLines@3=200015",
     NICAIU_SIM_READ_DIGITAL_LINES,
     {-200279, -200279, 200015, -200279}},
    {"", NICAIU_SIM_WRITE_DIGITAL_LINES, {0, 0, 0, 0}},
};

TEST_F(SimTest, RulesHitTheNumberedOrEveryCallOfTheirFunctionSinceReset)
{
    for (const auto& test : kRulesCases) {
        SCOPED_TRACE(test.rules);
        // Call numbers count from the reset, so without it a rule such as @3 would be measured
        // against the calls of the row before.
        NicaiuSimReset();
        const bool needsWriter =
            test.function == NICAIU_SIM_WRITE_DIGITAL_LINES || test.function == NICAIU_SIM_STOP_TASK;
        // A writer is made only for the functions that use one. Making it for every row would add
        // create calls of its own and spoil the count of four for the create functions.
        DAQmxTaskHandle writer = needsWriter ? TaskOn("Dev1/port2/line0") : nullptr;
        if (test.function == NICAIU_SIM_READ_DIGITAL_LINES)
            writer = InputTaskOn("Dev1/port2/line0");
        // The rules go in after the writer exists, so that no rule can hit the setup.
        ASSERT_EQ(nicaiu_sim::SetFaults(test.rules), "");
        std::vector<DAQmxInt32> statuses;
        for (int call = 0; call < 4; ++call)
            statuses.push_back(CallOnce(test.function, writer));
        EXPECT_EQ(statuses, test.statuses);
        // Faulted calls count as well: the DAQmxCreateTask row fails four times and still has to
        // report 4.
        EXPECT_EQ(NicaiuSimCallCount(test.function), 4u);
    }
}

struct MalformedCase {
    const char* rules;
    const char* why; // part of the message
};

// Each row breaks one part of FUNCTION[@N]=STATUS. A trailing comma opens a second, empty rule and
// is refused, although a wholly empty text is accepted. The text is split at the first =, so
// "-1=2" is judged whole as a status. 4294967296 is one more than 32 unsigned bits hold, and
// 2147483648 one more than a signed 32-bit status holds.
const MalformedCase kMalformedCases[] = {
    {"DAQmxStopTask", "rule 1 \"DAQmxStopTask\": expected FUNCTION[@N]=STATUS"},
    {"DAQmxStopTask=-1,", "rule 2 \"\": expected FUNCTION[@N]=STATUS"},
    // The whole list of names, so that a user sees every function a rule may name.
    {"DAQmxWrite=-1",
     "rule 1 \"DAQmxWrite=-1\": unknown function (expected one of DAQmxCreateTask, DAQmxCreateDOChan, "
     "DAQmxWriteDigitalLines, DAQmxStopTask, DAQmxClearTask, DAQmxGetExtendedErrorInfo, DAQmxCreateDIChan, "
     "DAQmxReadDigitalLines)"},
    {"daqmxstoptask=-1", "unknown function"},
    {"DAQmxStopTask=-1,=-1", "rule 2 \"=-1\": unknown function"},
    {"DAQmxWriteDigitalLines@0=-1", "the call number after @ must be a whole number from 1"},
    {"DAQmxWriteDigitalLines@=-1", "the call number after @"},
    {"DAQmxWriteDigitalLines@x=-1", "the call number after @"},
    {"DAQmxWriteDigitalLines@-2=-1", "the call number after @"},
    {"DAQmxWriteDigitalLines@1@2=-1", "the call number after @"},
    {"DAQmxWriteDigitalLines@4294967296=-1", "the call number after @"},
    {"DAQmxStopTask=", "the status after = must be a 32-bit whole number"},
    {"DAQmxStopTask=abc", "the status after ="},
    {"DAQmxStopTask=-1=2", "the status after ="},
    {"DAQmxStopTask=2147483648", "the status after ="},
    {"DAQmxStopTask=1.5", "the status after ="},
    {"DAQmxStopTask=- 1", "the status after ="},
};

TEST_F(SimTest, MalformedRuleTextsAreRefusedWithAReasonAndChangeNothing)
{
    DAQmxTaskHandle task = TaskOn("Dev1/port1");
    ASSERT_NE(task, nullptr);
    char accepted[32] = "(no message written)";
    // The rule has no call number, so it answers every stop in the loop below. Its -7 appears in
    // no malformed row, so a part of a refused text that took effect would be noticed.
    ASSERT_EQ(NicaiuSimSetFaults("DAQmxStopTask=-7", accepted, sizeof accepted), 0);
    EXPECT_STREQ(accepted, "") << "a text taken leaves an empty message";
    for (const auto& test : kMalformedCases) {
        SCOPED_TRACE(test.rules);
        // Refusal covers the whole text: "DAQmxStopTask=-1,=-1" starts with a valid rule, yet the
        // next stop must still answer -7, not -1.
        const std::string why = nicaiu_sim::SetFaults(test.rules);
        EXPECT_TRUE(Contains(why, test.why)) << why;
        EXPECT_EQ(DAQmxStopTask(task), -7) << "the rules from before still hold";
    }
    // Eight bytes hold the seven characters of "no rule" and the terminator. The message is
    // optional too, as the last call passes no buffer and is still refused with -1.
    char message[8] = "#######";
    EXPECT_EQ(NicaiuSimSetFaults(nullptr, message, sizeof message), -1);
    EXPECT_EQ(std::string(message), "no rule") << "cut to the buffer";
    EXPECT_EQ(NicaiuSimSetFaults("DAQmxStopTask", nullptr, 0), -1);
}

TEST_F(SimTest, AFaultedErrorLeavesEverythingAsItWas)
{
    // Every rule hits only the first call of its function, so the second call can show that the
    // first changed nothing. The statuses differ from one another to tell which rule answered.
    ASSERT_EQ(nicaiu_sim::SetFaults("DAQmxCreateTask@1=-1,DAQmxCreateDOChan@1=-2,DAQmxWriteDigitalLines@1=-3,"
                                    "DAQmxStopTask@1=-4,DAQmxClearTask@1=-5"),
              "");
    // The handle starts as a non-null dummy, because a null one could not show that a faulted
    // create overwrites it with null. It is never passed to a call as a task.
    DAQmxTaskHandle task = reinterpret_cast<DAQmxTaskHandle>(std::uintptr_t{1});
    EXPECT_EQ(DAQmxCreateTask("", &task), -1);
    EXPECT_EQ(task, nullptr);
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 0u);

    ASSERT_EQ(DAQmxCreateTask("", &task), 0);
    EXPECT_EQ(DAQmxCreateDOChan(task, "Dev1/port1", "", DAQmx_Val_ChanForAllLines), -2);
    EXPECT_EQ(DAQmxCreateDOChan(task, "Dev1/port1", "", DAQmx_Val_ChanForAllLines), 0) << "no line was added before";

    // Starting at -1 proves that the faulted write sets the count to 0 and does not merely leave
    // it alone.
    DAQmxInt32 written = -1;
    const auto ones = Bits("11111111");
    EXPECT_EQ(DAQmxWriteDigitalLines(task, 1, 1, 10.0, 0, ones.data(), &written, nullptr), -3);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(nicaiu_sim::PortStates("Dev1", 1), "zzzzzzzz");
    // The faulted write asked for auto-start with its third argument. This one passes 0, which
    // works only on a running task, so the error shows that the task never started. The next line
    // starts it.
    EXPECT_EQ(WriteOnce(task, ones, 0), -200846) << "the faulted write did not start the task";
    EXPECT_EQ(WriteOnce(task, ones, 1), 0);

    EXPECT_EQ(DAQmxStopTask(task), -4);
    // Writing without auto-start doubles as the probe for a running task. Had the faulted stop
    // taken effect, this would answer -200846 like the write further up.
    EXPECT_EQ(WriteOnce(task, Bits("00000000"), 0), 0) << "still running";
    EXPECT_EQ(DAQmxClearTask(task), -5);
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 1u);
    EXPECT_EQ(DAQmxClearTask(task), 0);
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 0u);
}

TEST_F(SimTest, AFaultedCallIsExplainedByItsFunctionCallNumberAndStatus)
{
    DAQmxTaskHandle task = TaskOn("Dev1/port1/line0");
    ASSERT_EQ(nicaiu_sim::SetFaults("DAQmxWriteDigitalLines@2=-200279"), "");
    // This write succeeds but still takes call number 1, so the next one is the call the rule
    // names.
    ASSERT_EQ(WriteOnce(task, Bits("1")), 0);
    ASSERT_EQ(WriteOnce(task, Bits("0")), -200279);
    EXPECT_EQ(nicaiu_sim::LatestErrorText(),
              "Simulated failure requested by a fault rule.\nFunction: DAQmxWriteDigitalLines\nCall Number: 2\n\n"
              "Status Code: -200279");
}

TEST_F(SimTest, AFaultedWarningTakesEffectUnlessTheCallFailsAnyway)
{
    // Positive statuses are warnings. The create rule is limited to call 1, while the write rule
    // has no number and so covers both writes below.
    ASSERT_EQ(nicaiu_sim::SetFaults("DAQmxCreateTask@1=1,DAQmxWriteDigitalLines=200015"), "");
    DAQmxTaskHandle task = nullptr;
    ASSERT_EQ(DAQmxCreateTask("", &task), 1);
    EXPECT_NE(task, nullptr);
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 1u);
    EXPECT_EQ(
        nicaiu_sim::LatestErrorText(),
        "Simulated warning requested by a fault rule.\nFunction: DAQmxCreateTask\nCall Number: 1\n\nStatus Code: 1");

    ASSERT_EQ(DAQmxCreateDOChan(task, "Dev1/port1", "", DAQmx_Val_ChanForAllLines), 0);
    DAQmxInt32 written = -1;
    const auto data = Bits("11110000");
    EXPECT_EQ(DAQmxWriteDigitalLines(task, 1, 1, 10.0, 0, data.data(), &written, nullptr), 200015);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(nicaiu_sim::PortValue("Dev1", 1), 0x0F);
    // The final 3 is no valid level for a line, so the call fails by itself and its negative
    // status replaces the scripted 200015.
    EXPECT_EQ(WriteOnce(task, Bits("11110003")), -200562) << "the call's own error wins";
}

TEST_F(SimTest, StructuredRulesCountsAndResetAgreeWithTheRuleText)
{
    DAQmxTaskHandle task = TaskOn("Dev1/port1");
    // The second argument is the call number, with 0 standing for every call, as in a rule text
    // without @.
    EXPECT_EQ(NicaiuSimAddFault(NICAIU_SIM_STOP_TASK, 2, -200010), 0);
    // Valid functions run from 0 up to, but not including, NICAIU_SIM_FUNCTION_COUNT. Both ends
    // are tried, and a refused fault must not disturb the stops that follow.
    EXPECT_EQ(NicaiuSimAddFault(-1, 0, -1), -1);
    EXPECT_EQ(NicaiuSimAddFault(NICAIU_SIM_FUNCTION_COUNT, 0, -1), -1);
    EXPECT_EQ(DAQmxStopTask(task), 0);
    EXPECT_EQ(DAQmxStopTask(task), -200010);
    // Rules can be added between calls and join those already there. Two stops have been made by
    // now, so the next is number 3 and only the every-call rule matches it.
    EXPECT_EQ(NicaiuSimAddFault(NICAIU_SIM_STOP_TASK, 0, -7), 0);
    EXPECT_EQ(DAQmxStopTask(task), -7);
    EXPECT_EQ(NicaiuSimCallCount(NICAIU_SIM_STOP_TASK), 3u);
    // An index out of range is answered with a harmless value, 0 here and a null name below, not
    // with an error status.
    EXPECT_EQ(NicaiuSimCallCount(NICAIU_SIM_FUNCTION_COUNT), 0u);
    EXPECT_STREQ(NicaiuSimFunctionName(NICAIU_SIM_WRITE_DIGITAL_LINES), "DAQmxWriteDigitalLines");
    EXPECT_EQ(NicaiuSimFunctionName(NICAIU_SIM_FUNCTION_COUNT), nullptr);

    NicaiuSimClearFaults();
    EXPECT_EQ(DAQmxStopTask(task), 0);

    // The rule would make every task creation fail, so the helper's success at the end proves that
    // the reset removed it.
    ASSERT_EQ(NicaiuSimAddFault(NICAIU_SIM_CREATE_TASK, 0, -9), 0);
    NicaiuSimReset();
    EXPECT_EQ(NicaiuSimCallCount(NICAIU_SIM_STOP_TASK), 0u);
    EXPECT_NE(TaskOn("Dev1/port1"), nullptr) << "a reset drops the rules";
}

} // namespace
