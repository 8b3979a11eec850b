// Datarefs: the simulator's own, the SDK's read and write rules, accessors
// published by a plug-in, handles across unregistration, and shared data.
#include <cstring>
#include <functional>
#include <stdexcept>

#include <gmock/gmock.h>

#include "HostTest.h"
#include "XPLMDataAccess.h"

namespace {

using ::testing::ElementsAre;

using DataRefTest = HostTest;

// One row per simulator dataref, with the type mask, writability and size the host must report for
// it.
struct SimDataRefCase {
    const char* name;
    int types;
    bool writable;
    int elements;  // of an array or data; 0 for scalars
};

TEST_F(DataRefTest, TheSimulatorsDatarefsHaveTheTypesTheSimulatorOffers) {
    const SimDataRefCase cases[] = {
        {"sim/aircraft/view/acf_ICAO", xplmType_Data, false, 40},
        {"sim/aircraft/view/acf_author", xplmType_Data, false, 500},
        {"sim/flightmodel/position/latitude", xplmType_Float | xplmType_Double, false, 0},
        {"sim/flightmodel/position/longitude", xplmType_Float | xplmType_Double, false, 0},
        {"sim/flightmodel/position/elevation", xplmType_Float | xplmType_Double, false, 0},
        {"sim/flightmodel/position/y_agl", xplmType_Float, false, 0},
        {"sim/flightmodel/position/true_psi", xplmType_Float, true, 0},
        {"sim/flightmodel/failures/onground_any", xplmType_Int, false, 0},
        {"sim/time/is_in_replay", xplmType_Int, false, 0},
        {"sim/time/total_running_time_sec", xplmType_Float, false, 0},
        {"sim/cockpit/radios/nav1_freq_hz", xplmType_Int, true, 0},
        {"sim/flightmodel/engine/ENGN_running", xplmType_IntArray, true, 16},
        {"sim/graphics/view/modelview_matrix", xplmType_FloatArray, false, 16},
        {"sim/graphics/view/viewport", xplmType_IntArray, false, 4},
    };
    // The element count comes from calling the matching array or data getter with a null buffer,
    // which returns the size. Scalars expect 0 because no getter is called for them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XPLMDataRef ref = XPLMFindDataRef(c.name);
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(XPLMGetDataRefTypes(ref), c.types);
        EXPECT_EQ(XPLMCanWriteDataRef(ref), c.writable ? 1 : 0);
        EXPECT_EQ(XPLMIsDataRefGood(ref), 1);
        const int elements = (c.types & xplmType_Data)         ? XPLMGetDatab(ref, nullptr, 0, 0)
                             : (c.types & xplmType_IntArray)   ? XPLMGetDatavi(ref, nullptr, 0, 0)
                             : (c.types & xplmType_FloatArray) ? XPLMGetDatavf(ref, nullptr, 0, 0)
                                                               : 0;
        EXPECT_EQ(elements, c.elements);
    }
    // An unknown name and a null name both give a null handle.
    EXPECT_EQ(XPLMFindDataRef("sim/no/such/dataref"), nullptr);
    EXPECT_EQ(XPLMFindDataRef(nullptr), nullptr);
}

// Reads of every kind against one small set of host-owned datarefs.
struct ReadCase {
    const char* description;
    std::function<int()> read;  // the SDK call's result
    int expected;
};

// Each read is scaled to an int, so one table holds every kind of read. For example, 1.25 times
// 100 gives 125, and the float read of 47.123456789 times 1000 truncates to 47123.
TEST_F(DataRefTest, ReadsFollowTheSdkRulesForTypesOffsetsAndNullBuffers) {
    host.defineDataRef("test/float", xplmType_Float, true);
    host.defineDataRef("test/position", xplmType_Float | xplmType_Double);
    host.defineDataRef("test/int", xplmType_Int);
    host.defineDataRef("test/floats", xplmType_FloatArray, false, 5);
    host.defineDataRef("test/ints", xplmType_IntArray, false, 3);
    host.defineDataRef("test/bytes", xplmType_Data, false, 8);
    host.set("test/float", 1.25);
    host.set("test/position", 47.123456789);
    host.set("test/int", 42);
    host.set("test/floats", std::vector<float>{1, 2, 3, 4, 5});
    host.set("test/ints", std::vector<int>{7, 8, 9});
    host.setText("test/bytes", "ABCDEFGH");
    XPLMDataRef f = XPLMFindDataRef("test/float"), pos = XPLMFindDataRef("test/position"),
                i = XPLMFindDataRef("test/int"), vf = XPLMFindDataRef("test/floats"),
                vi = XPLMFindDataRef("test/ints"), b = XPLMFindDataRef("test/bytes");
    float floats[8] = {};
    int ints[8] = {};
    char bytes[16] = {};
    // A made-up handle that the host did not issue; reads through it must give zero and it must
    // not count as good.
    XPLMDataRef garbage = reinterpret_cast<XPLMDataRef>(0x1234);

    // Array reads return the number of elements copied, which is the size minus the offset, capped
    // at the maximum. An offset of 3 on 5 floats gives 2, an offset of 5 gives 0, and a negative
    // offset gives 0.
    const ReadCase cases[] = {
        {"float as float", [&] { return static_cast<int>(XPLMGetDataf(f) * 100); }, 125},
        {"float as int is wrong type", [&] { return XPLMGetDatai(f); }, 0},
        {"float as double is wrong type", [&] { return static_cast<int>(XPLMGetDatad(f)); }, 0},
        {"mask 6 as double keeps precision",
         [&] { return static_cast<int>((XPLMGetDatad(pos) - 47.123456789) * 1e12); }, 0},
        {"mask 6 as float", [&] { return static_cast<int>(XPLMGetDataf(pos) * 1000); }, 47123},
        {"int as int", [&] { return XPLMGetDatai(i); }, 42},
        {"int as float is wrong type", [&] { return static_cast<int>(XPLMGetDataf(i)); }, 0},
        {"float array count", [&] { return XPLMGetDatavf(vf, nullptr, 0, 0); }, 5},
        {"float array from offset 3, max 10", [&] { return XPLMGetDatavf(vf, floats, 3, 10); }, 2},
        {"float array offset at the end", [&] { return XPLMGetDatavf(vf, floats, 5, 10); }, 0},
        {"float array negative offset", [&] { return XPLMGetDatavf(vf, floats, -1, 10); }, 0},
        {"float array max 0", [&] { return XPLMGetDatavf(vf, floats, 0, 0); }, 0},
        {"float array read as int array", [&] { return XPLMGetDatavi(vf, ints, 0, 8); }, 0},
        {"int array count", [&] { return XPLMGetDatavi(vi, nullptr, 0, 0); }, 3},
        {"int array offset 1, max 1", [&] { return XPLMGetDatavi(vi, ints, 1, 1); }, 1},
        {"byte count", [&] { return XPLMGetDatab(b, nullptr, 0, 0); }, 8},
        {"bytes from offset 6", [&] { return XPLMGetDatab(b, bytes, 6, 16); }, 2},
        {"bytes of a float", [&] { return XPLMGetDatab(f, bytes, 0, 16); }, 0},
        {"NULL handle int", [&] { return XPLMGetDatai(nullptr); }, 0},
        {"NULL handle array", [&] { return XPLMGetDatavf(nullptr, nullptr, 0, 0); }, 0},
        {"NULL handle bytes", [&] { return XPLMGetDatab(nullptr, nullptr, 0, 0); }, 0},
        {"NULL handle types", [&] { return XPLMGetDataRefTypes(nullptr); }, 0},
        {"unknown handle", [&] { return static_cast<int>(XPLMGetDataf(garbage)); }, 0},
        {"unknown handle is not good", [&] { return XPLMIsDataRefGood(garbage); }, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read(), c.expected) << c.description;

    // The table checks only counts, so these reads are repeated to check what was copied. Offset 3
    // yields the fourth and fifth values, 4 and 5.
    EXPECT_EQ(XPLMGetDatavf(vf, floats, 3, 10), 2);
    EXPECT_EQ(floats[0], 4.0f);
    EXPECT_EQ(floats[1], 5.0f);
    EXPECT_EQ(floats[2], 0.0f);  // nothing written past the count
    EXPECT_EQ(XPLMGetDatavi(vi, ints, 1, 1), 1);
    EXPECT_EQ(ints[0], 8);
    // Offset 6 into "ABCDEFGH" leaves two bytes, "GH".
    EXPECT_EQ(XPLMGetDatab(b, bytes, 6, 16), 2);
    EXPECT_EQ(std::string(bytes, 2), "GH");
}

TEST_F(DataRefTest, WritesHonourWritabilityTypeAndBounds) {
    host.defineDataRef("test/rw", xplmType_Float, true);
    host.defineDataRef("test/ro", xplmType_Float, false);
    host.defineDataRef("test/floats", xplmType_FloatArray, true, 4);
    XPLMDataRef rw = XPLMFindDataRef("test/rw"), ro = XPLMFindDataRef("test/ro"),
                vf = XPLMFindDataRef("test/floats");
    XPLMSetDataf(rw, 3.5f);
    // A write to a read-only dataref and an int write to a float dataref are both ignored, so
    // test/rw keeps 3.5 and test/ro stays 0.
    XPLMSetDataf(ro, 3.5f);
    XPLMSetDatai(rw, 7);  // not an int dataref
    EXPECT_EQ(host.get("test/rw"), 3.5);
    EXPECT_EQ(host.get("test/ro"), 0.0);

    float values[] = {10, 11, 12};
    // Offset 2 with 3 values on 4 elements writes only 10 and 11; the 12 falls past the end and is
    // dropped.
    XPLMSetDatavf(vf, values, 2, 3);  // the simulator's arrays keep their size
    EXPECT_THAT(host.getFloats("test/floats"), ElementsAre(0, 0, 10, 11));
    // A negative offset and an offset past the end change nothing.
    XPLMSetDatavf(vf, values, -1, 3);
    XPLMSetDatavf(vf, values, 9, 3);
    EXPECT_THAT(host.getFloats("test/floats"), ElementsAre(0, 0, 10, 11));
}

TEST_F(DataRefTest, TextsAreZeroPaddedBytesAndReadUpToTheFirstZero) {
    host.setText("sim/aircraft/view/acf_ICAO", "B738");
    XPLMDataRef icao = XPLMFindDataRef("sim/aircraft/view/acf_ICAO");
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    // The count is the dataref's full 40 bytes, not the length of the text. The bytes after "B738"
    // are zeros up to index 39, and index 40 keeps its 'x'.
    EXPECT_EQ(XPLMGetDatab(icao, buffer, 0, 64), 40);
    EXPECT_EQ(std::string(buffer, 5), std::string("B738\0", 5));
    EXPECT_EQ(buffer[39], '\0');
    EXPECT_EQ(buffer[40], 'x');
    EXPECT_EQ(host.getText("sim/aircraft/view/acf_ICAO"), "B738");

    host.setBytes("sim/aircraft/view/acf_ICAO", {'A', '3', '2', '0'});  // no zero at all
    EXPECT_EQ(host.getText("sim/aircraft/view/acf_ICAO"), "A320");
    // After setting 4 bytes the dataref reports a size of 4, so it has no terminating zero and
    // getText stops at the end instead.
    EXPECT_EQ(XPLMGetDatab(icao, nullptr, 0, 0), 4);
}

TEST_F(DataRefTest, TheTestApiRefusesWhatItCannotDo) {
    // An unknown name throws out_of_range, and a number written to a data dataref throws
    // logic_error. Index 16 is one past the last of the 16 engine elements, so it is out of range,
    // while index 0 is accepted.
    EXPECT_THROW(host.set("no/such", 1.0), std::out_of_range);
    EXPECT_THROW(host.get("no/such"), std::out_of_range);
    EXPECT_THROW(host.set("sim/aircraft/view/acf_ICAO", 1.0), std::logic_error);
    EXPECT_THROW(host.set("sim/flightmodel/engine/ENGN_running", 16, 1.0), std::out_of_range);
    host.set("sim/flightmodel/engine/ENGN_running", 0, 1.0);
    EXPECT_EQ(host.getInts("sim/flightmodel/engine/ENGN_running")[0], 1);
}

TEST_F(DataRefTest, RedefiningADatarefKeepsItsHandle) {
    XPLMDataRef before = XPLMFindDataRef("sim/flightmodel/position/y_agl");
    // Redefining changes the types from Float to Float|Double (6) and makes the dataref writable,
    // but the handle stays the same.
    host.defineDataRef("sim/flightmodel/position/y_agl", xplmType_Float | xplmType_Double, true);
    EXPECT_EQ(XPLMFindDataRef("sim/flightmodel/position/y_agl"), before);
    EXPECT_EQ(XPLMGetDataRefTypes(before), 6);
}

// What a frame pays for in lookups: every XPLMFindDataRef call counts, found
// or not; the host's own reads by name do not, and a reset starts at zero.
TEST_F(DataRefTest, ThePluginsLookupsAreCounted) {
    EXPECT_EQ(host.dataRefLookups(), 0u);
    XPLMFindDataRef("sim/flightmodel/position/y_agl");
    XPLMFindDataRef("no/such/dataref");
    XPLMFindDataRef(nullptr);
    EXPECT_EQ(host.dataRefLookups(), 3u);
    // hasDataRef, dataRef and get look names up for the host, so the count stays at the three
    // plug-in calls.
    EXPECT_TRUE(host.hasDataRef("sim/flightmodel/position/y_agl"));
    EXPECT_EQ(host.dataRef("no/such/dataref"), nullptr);
    host.get("sim/flightmodel/position/y_agl");
    EXPECT_EQ(host.dataRefLookups(), 3u);
    // reset brings the count back to zero.
    host.reset();
    EXPECT_EQ(host.dataRefLookups(), 0u);
}

TEST_F(DataRefTest, APluginsAccessorsServeReadsByNameWithItsOwnRules) {
    simhost::Plugin probe = loadStartedProbe(PROBE_A);
    XPLMDataRef floats = XPLMFindDataRef("probe/a/floats");
    XPLMDataRef text = XPLMFindDataRef("probe/a/text");
    XPLMDataRef number = XPLMFindDataRef("probe/a/number");
    XPLMDataRef stored = XPLMFindDataRef("probe/a/int");
    ASSERT_TRUE(floats && text && number && stored);

    EXPECT_EQ(XPLMGetDataRefTypes(floats), xplmType_FloatArray);
    EXPECT_EQ(XPLMGetDataRefTypes(number), xplmType_Float | xplmType_Double);
    EXPECT_EQ(XPLMGetDataRefTypes(text), xplmType_Data);
    EXPECT_EQ(XPLMCanWriteDataRef(number), 0);
    EXPECT_EQ(XPLMCanWriteDataRef(stored), 1);

    EXPECT_EQ(XPLMGetDatavf(floats, nullptr, 0, 0), 3);
    float values[10] = {};
    // Offset 1 of the probe's three floats returns the second and third values.
    EXPECT_EQ(XPLMGetDatavf(floats, values, 1, 10), 2);
    EXPECT_EQ(values[0], 2.5f);
    EXPECT_EQ(values[1], 3.5f);
    EXPECT_THAT(host.getInts("probe/a/ints"), ElementsAre(7, 8, 9));

    // Published text comes without a terminating zero.
    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    // The count is 5, the length of "GLIDE" without a zero, so buffer[5] keeps its 'x'.
    EXPECT_EQ(XPLMGetDatab(text, nullptr, 0, 0), 5);
    EXPECT_EQ(XPLMGetDatab(text, buffer, 0, 256), 5);
    EXPECT_EQ(std::string(buffer, 6), "GLIDEx");
    // Offset 2 yields "IDE"; offset 5, the end of the text, yields nothing.
    EXPECT_EQ(XPLMGetDatab(text, buffer, 2, 10), 3);
    EXPECT_EQ(std::string(buffer, 3), "IDE");
    EXPECT_EQ(XPLMGetDatab(text, buffer, 5, 10), 0);
    EXPECT_EQ(host.getText("probe/a/text"), "GLIDE");

    EXPECT_EQ(XPLMGetDataf(number), 2.5f);
    EXPECT_EQ(XPLMGetDatad(number), 2.5);
    // An int read of a Float|Double dataref is the wrong type, so it reads 0.
    EXPECT_EQ(XPLMGetDatai(number), 0);
    EXPECT_EQ(host.get("probe/a/number"), 2.5);
    XPLMSetDatai(stored, 17);
    EXPECT_EQ(XPLMGetDatai(stored), 17);
    // A dataref published by a plug-in can't be set through the test API or redefined by the host;
    // both throw logic_error.
    EXPECT_THROW(host.set("probe/a/int", 3.0), std::logic_error);
    EXPECT_THROW(host.defineDataRef("probe/a/int", xplmType_Int), std::logic_error);

    // The plug-in's callbacks run as the plug-in.
    EXPECT_EQ(host.get("probe/a/my_id"), probe.id());
    // The probe's registered accessors are counted per plug-in; PROBE_A registers 8.
    EXPECT_EQ(probe.registrations().dataAccessors, 8);
}

// Callbacks of an accessor registered by test code.
float readSeven(void*) { return 7.0f; }
float readEight(void*) { return 8.0f; }

// Registers a read-only float dataref with only a float getter; every other callback and refcon is
// null.
XPLMDataRef registerFloat(const char* name, XPLMGetDataf_f read) {
    return XPLMRegisterDataAccessor(name, xplmType_Float, 0, nullptr, nullptr, read, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(DataRefTest, AnUnregisteredAccessorsHandleReadsZeroAndComesBackWithTheName) {
    // An in-process plug-in is added before test code makes the registration calls below.
    host.addInProcessPlugin({"/test.xpl", "Test", "test.accessors", "", {}});
    XPLMDataRef handle = registerFloat("test/published", readSeven);
    ASSERT_NE(handle, nullptr);
    // A name that is already registered, or that belongs to a simulator dataref, can't be
    // registered again and gives null.
    EXPECT_EQ(registerFloat("test/published", readEight), nullptr);  // the name is taken
    EXPECT_EQ(registerFloat("sim/flightmodel/position/y_agl", readEight), nullptr);
    EXPECT_EQ(XPLMGetDataf(handle), 7.0f);

    // After unregistration the handle is no longer found by name and reads as zero with no types.
    XPLMUnregisterDataAccessor(handle);
    EXPECT_EQ(XPLMFindDataRef("test/published"), nullptr);
    EXPECT_EQ(XPLMIsDataRefGood(handle), 0);
    EXPECT_EQ(XPLMGetDataf(handle), 0.0f);
    EXPECT_EQ(XPLMGetDataRefTypes(handle), 0);

    // Registering the same name again returns the old handle, now served by the new getter, so it
    // reads 8.
    EXPECT_EQ(registerFloat("test/published", readEight), handle);
    EXPECT_EQ(XPLMIsDataRefGood(handle), 1);
    EXPECT_EQ(XPLMGetDataf(handle), 8.0f);
}

// Counts calls of countNotification. It is global, so each test that uses it sets it back to 0
// first.
int notifications = 0;
void countNotification(void*) { ++notifications; }

TEST_F(DataRefTest, SharedDataNotifiesTheOtherSubscribersAndRefusesAnotherType) {
    loadEnabledProbe(PROBE_A);  // shares probe/shared/value as a float
    host.addInProcessPlugin({"/test.xpl", "Test", "test.shared", "", {}});
    notifications = 0;
    // Probe A shares this name as a float. Sharing it as an int gives 0, sharing a simulator
    // dataref's name gives 0, and sharing it as a float gives 1.
    EXPECT_EQ(XPLMShareData("probe/shared/value", xplmType_Int, countNotification, nullptr), 0);
    EXPECT_EQ(XPLMShareData("sim/flightmodel/position/y_agl", xplmType_Float, countNotification, nullptr), 0);
    ASSERT_EQ(XPLMShareData("probe/shared/value", xplmType_Float, countNotification, nullptr), 1);

    XPLMDataRef shared = XPLMFindDataRef("probe/shared/value");
    EXPECT_EQ(XPLMCanWriteDataRef(shared), 1);
    XPLMSetDataf(shared, 3.0f);  // the writer is not told of its own change
    EXPECT_EQ(XPLMGetDataf(shared), 3.0f);
    // The test plug-in wrote the value, so its own callback is not called, while probe A logs one
    // change.
    EXPECT_EQ(notifications, 0);
    EXPECT_THAT(linesStartingWith("[probe a] shared"), ElementsAre("[probe a] shared value changed"));

    // A change made by the host calls both the test's callback and probe A's, which logs a second
    // line.
    host.set("probe/shared/value", 4.0);  // the simulator's change reaches everyone
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(linesStartingWith("[probe a] shared").size(), 2u);

    // The first unshare removes the subscription and returns 1; a second finds nothing and returns
    // 0. The count then stays at 1 when the value changes.
    EXPECT_EQ(XPLMUnshareData("probe/shared/value", xplmType_Float, countNotification, nullptr), 1);
    EXPECT_EQ(XPLMUnshareData("probe/shared/value", xplmType_Float, countNotification, nullptr), 0);
    host.set("probe/shared/value", 5.0);
    EXPECT_EQ(notifications, 1);
    // A shared name can't also be registered as an accessor.
    EXPECT_EQ(registerFloat("probe/shared/value", readSeven), nullptr);
}

TEST_F(DataRefTest, SharedArraysGrowWithWhatIsWritten) {
    host.addInProcessPlugin({"/test.xpl", "Test", "test.shared", "", {}});
    // A null notification callback is accepted.
    ASSERT_EQ(XPLMShareData("test/shared/list", xplmType_IntArray, nullptr, nullptr), 1);
    XPLMDataRef list = XPLMFindDataRef("test/shared/list");
    int values[] = {4, 5};
    // Writing 2 values at offset 3 grows the shared array to 5 elements, with zeros before them,
    // unlike the simulator's fixed-size arrays.
    XPLMSetDatavi(list, values, 3, 2);
    EXPECT_THAT(host.getInts("test/shared/list"), ElementsAre(0, 0, 0, 4, 5));
}

}  // namespace
