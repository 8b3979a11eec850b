// The typed accessor against datarefs served by the headless host.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "core/DataRefAccess.h"
#include "core/HostDatarefs.h"

namespace {
// Every test starts from reset host data, so datarefs defined by an earlier test are gone.
class DataRefAccessTest : public ::testing::Test {
protected:
    void SetUp() override { hostdata::reset(); }
};

// The type error an accessor of T reports for a dataref, or none.
template <typename T>
std::optional<std::string> typeError(const std::string& name) {
    // The check is run on a ReadOnly accessor; nullopt means it passed, and only an
    // IncompatibleTypeException is turned into a message.
    DataRefAccess<T> accessor(name, ReadOnly);
    try {
        accessor.checkDataType();
        return std::nullopt;
    } catch (const IncompatibleTypeException& ex) {
        return std::string(ex.what());
    }
}
}  // namespace

// The type test compares the whole mask: only an exact match passes.
TEST_F(DataRefAccessTest, TypeCheckWantsTheExactMask) {
    struct Row {
        int mask;
        // The masks are XPLM type bits: 1 int, 2 float, 4 double, 8 float array, 16 int array, 32
        // data. A double accessor passes only on 6 (float and double), and 9 (int and float array)
        // passes nothing.
        bool intOk, floatOk, doubleOk, floatArrayOk, intArrayOk, textOk;
    };
    const Row rows[] = {
        {1, true, false, false, false, false, false},
        {2, false, true, false, false, false, false},
        {3, false, false, false, false, false, false},  // int and float
        {4, false, false, false, false, false, false},  // double alone is not enough
        {6, false, false, true, false, false, false},
        {8, false, false, false, true, false, false},
        {9, false, false, false, false, false, false},
        {16, false, false, false, false, true, false},
        {32, false, false, false, false, false, true},
    };
    for (const Row& row : rows) {
        const std::string name = "test/mask" + std::to_string(row.mask);
        // Only the declared mask matters to the check; the stored float is never read.
        hostdata::defineFloat(name, 1.0f, row.mask);
        const auto expect = [&](bool ok, const std::optional<std::string>& error,
                                const char* text) {
            if (ok) {
                EXPECT_FALSE(error) << name << ": " << error.value_or("");
            } else {
                // The message is the name followed directly by the text, for example
                // "test/mask3declared to be int, but isn't."; value_or("passed") makes an
                // unexpected pass show up as a mismatch.
                EXPECT_EQ(error.value_or("passed"), name + text) << "mask " << row.mask;
            }
        };
        expect(row.intOk, typeError<int>(name), "declared to be int, but isn't.");
        expect(row.floatOk, typeError<float>(name), "declared to be float, but isn't.");
        expect(row.doubleOk, typeError<double>(name), "declared to be double, but isn't.");
        expect(row.floatArrayOk, typeError<std::vector<float>>(name),
               "declared to be a float array, but isn't.");
        expect(row.intArrayOk, typeError<std::vector<int>>(name),
               "declared to be a int array, but isn't.");
        expect(row.textOk, typeError<std::string>(name), "declared to be a byte array, but isn't.");
        // A bool accessor reports "No type defined." whatever the mask.
        EXPECT_EQ(typeError<bool>(name).value_or("passed"), "No type defined.");
    }
}

// A failed type check is swallowed: the handle stays and reads still reach
// the simulator through the accessor's own typed call.
TEST_F(DataRefAccessTest, ReadsGoThroughTheTypedCallWhateverTheMask) {
    hostdata::defineInt("test/int", 7);
    hostdata::defineFloat("test/float", 2.5f);
    hostdata::defineFloat("test/float_and_double", 3.5f, 6);
    hostdata::defineDouble("test/double", 48.123456789, 6);
    hostdata::defineDouble("test/double_only", 9.75, 4);
    hostdata::defineFloatArray("test/floats", {1.5f, -2.0f, 3.25f});
    hostdata::defineIntArray("test/ints", {4, 5, 6, 7});

    EXPECT_EQ(static_cast<int>(DataRefAccess<int>("test/int")), 7);
    EXPECT_EQ(static_cast<float>(DataRefAccess<float>("test/float")), 2.5f);
    // Mask 6 fails the float check in the table above, yet the constructor keeps the handle and
    // the read gives 3.5.
    DataRefAccess<float> floatOnMask6("test/float_and_double");
    EXPECT_NE(floatOnMask6.handle(), nullptr);
    EXPECT_EQ(static_cast<float>(floatOnMask6), 3.5f);
    EXPECT_DOUBLE_EQ(static_cast<double>(DataRefAccess<double>("test/double")), 48.123456789);
    // Mask 4 alone fails the double check, yet the read through the typed call still gives 9.75.
    DataRefAccess<double> doubleOnMask4("test/double_only");
    EXPECT_NE(doubleOnMask4.handle(), nullptr);
    EXPECT_DOUBLE_EQ(static_cast<double>(doubleOnMask4), 9.75);
    EXPECT_EQ(static_cast<std::vector<float>>(DataRefAccess<std::vector<float>>("test/floats")),
              (std::vector<float>{1.5f, -2.0f, 3.25f}));
    EXPECT_EQ(static_cast<std::vector<int>>(DataRefAccess<std::vector<int>>("test/ints")),
              (std::vector<int>{4, 5, 6, 7}));
}

TEST_F(DataRefAccessTest, MissingDatarefIsSilentAndReadsZero) {
    // Construction throws nothing for a missing name; the handle stays null and every type reads
    // as 0 or empty.
    DataRefAccess<float> missingFloat("test/nothing");
    DataRefAccess<int> missingInt("test/nothing");
    DataRefAccess<std::string> missingText("test/nothing");
    DataRefAccess<std::vector<float>> missingArray("test/nothing");
    DataRefAccess<bool> missingBool("test/nothing");
    EXPECT_EQ(missingFloat.handle(), nullptr);
    EXPECT_EQ(missingBool.handle(), nullptr);
    EXPECT_EQ(static_cast<float>(missingFloat), 0.0f);
    EXPECT_EQ(static_cast<int>(missingInt), 0);
    EXPECT_EQ(static_cast<std::string>(missingText), "");
    EXPECT_TRUE(static_cast<std::vector<float>>(missingArray).empty());
    try {
        // An explicit lookUp does throw, with a NotFoundException caught as its LookupException
        // base.
        missingFloat.lookUp("test/nothing");
        FAIL() << "lookUp found a missing dataref";
    } catch (const LookupException& ex) {
        EXPECT_NE(dynamic_cast<const NotFoundException*>(&ex), nullptr);
        EXPECT_STREQ(ex.what(), "test/nothing not found in X-Plane's available Datarefs.");
    }
}

TEST_F(DataRefAccessTest, BoolAccessorKeepsTheHandleOfAnExistingDataref) {
    hostdata::defineInt("test/flag", 1);
    // A bool accessor has no type to check against, but it still keeps the handle it found.
    DataRefAccess<bool> flag("test/flag");
    EXPECT_NE(flag.handle(), nullptr);
}

TEST_F(DataRefAccessTest, WritabilityIsCheckedOnlyForWritingModes) {
    hostdata::defineFloat("test/readonly", 1.0f);
    // The arguments are a float dataref with mask 2 that may be written.
    hostdata::defineFloat("test/writable", 1.0f, 2, true);
    struct Row {
        const char* name;
        RWType mode;
        bool refused;
    };
    // Only WriteOnly and ReadWrite on the read-only dataref are refused; ReadOnly never checks
    // writability.
    const Row rows[] = {
        {"test/readonly", ReadOnly, false},  {"test/readonly", WriteOnly, true},
        {"test/readonly", ReadWrite, true},  {"test/writable", ReadOnly, false},
        {"test/writable", WriteOnly, false}, {"test/writable", ReadWrite, false},
    };
    for (const Row& row : rows) {
        DataRefAccess<float> accessor(row.name, row.mode);
        std::optional<std::string> error;
        try {
            accessor.checkWriteabilityIsValid();
        } catch (const NotWriteableException& ex) {
            error = ex.what();
        }
        EXPECT_EQ(error.has_value(), row.refused) << row.name << " mode " << row.mode;
        if (error) {
            EXPECT_EQ(*error, "Declared to be writeable, but X-Plane says it is read-only.");
        }
    }
}

TEST_F(DataRefAccessTest, ReadOnlyAccessorWritesNothing) {
    hostdata::defineFloat("test/value", 1.0f, 2, true);
    DataRefAccess<float> readOnly("test/value", ReadOnly);
    // Assigning through a ReadOnly accessor leaves the dataref at 1.0.
    readOnly = 5.0f;
    EXPECT_EQ(static_cast<float>(readOnly), 1.0f);
    DataRefAccess<float> readWrite("test/value", ReadWrite);
    readWrite = 5.0f;
    // Both accessors read the same dataref, so the ReadOnly one sees the ReadWrite one's write.
    EXPECT_EQ(static_cast<float>(readOnly), 5.0f);
}

// Texts published without a terminating zero are bounded by the byte count.
TEST_F(DataRefAccessTest, TextReadStopsAtTheFirstZeroOrTheByteCount) {
    struct Row {
        std::string bytes;
        std::string text;
    };
    // The cases are: a zero-padded 40-byte buffer, four bytes without a zero, 120 bytes without a
    // zero, a zero inside the bytes (the read stops at "AB"), and no bytes at all.
    const Row rows[] = {
        {std::string("A320") + std::string(36, '\0'), "A320"},
        {"B738", "B738"},  // no terminating zero
        {std::string(120, 'x'), std::string(120, 'x')},
        {std::string("AB\0CD", 5), "AB"},
        {"", ""},
    };
    for (const Row& row : rows) {
        hostdata::defineBytes("test/text", row.bytes);
        DataRefAccess<std::string> text("test/text");
        EXPECT_EQ(static_cast<std::string>(text), row.text);
        // A second read must not keep bytes left over from the first.
        EXPECT_EQ(static_cast<std::string>(text), row.text) << "second read, reused buffer";
    }
}

TEST_F(DataRefAccessTest, ArrayElementsAndWritesAtOffsets) {
    hostdata::defineFloatArray("test/floats", {1.0f, 2.0f, 3.0f, 4.0f}, 8, true);
    DataRefAccess<std::vector<float>> floats("test/floats", ReadWrite);
    EXPECT_EQ(floats[2], 3.0f);
    // Index 4 of a four-element array throws std::out_of_range, both for reading and for setVal.
    EXPECT_THROW(floats[4], std::out_of_range);

    floats.setVal(1, 9.5f);  // writes that one element at its offset
    EXPECT_EQ(static_cast<std::vector<float>>(floats),
              (std::vector<float>{1.0f, 9.5f, 3.0f, 4.0f}));
    EXPECT_THROW(floats.setVal(4, 1.0f), std::out_of_range);

    hostdata::defineIntArray("test/ints", {1, 2, 3, 4}, 16, true);
    DataRefAccess<std::vector<int>> ints("test/ints", ReadWrite);
    ints.reserve(3);  // a fresh buffer grows with zeros; its first three are written
    // Only the three reserved elements were written, so the fourth keeps its 4.
    EXPECT_EQ(static_cast<std::vector<int>>(ints), (std::vector<int>{0, 0, 0, 4}));
    ints = std::vector<int>{5, 6};  // from offset 0
    // Two values are written at offsets 0 and 1; the rest stay as they were.
    EXPECT_EQ(static_cast<std::vector<int>>(ints), (std::vector<int>{5, 6, 0, 4}));
}

TEST_F(DataRefAccessTest, TextWriteIncludesTheTerminatingZero) {
    hostdata::defineBytes("test/text", "XXXXXXXX", 32, true);
    DataRefAccess<std::string> text("test/text", ReadWrite);
    // Three bytes are written: "AB" and a zero. The read stops at that zero, although the sixth X
    // onwards are still behind it.
    text = std::string("AB");
    EXPECT_EQ(static_cast<std::string>(text), "AB");
}

TEST_F(DataRefAccessTest, ArrayChangeDetection) {
    hostdata::defineFloatArray("test/floats", {0.0f, 0.0f, 0.0f});
    DataRefAccess<std::vector<float>> floats("test/floats");
    // Stores the current three zeros as the value later reads are compared against.
    floats.reserve();  // last value: three zeros
    EXPECT_FALSE(floats.hasChanged());
    hostdata::defineFloatArray("test/floats", {1.1920929e-7f, 0.0f, 0.0f});
    // 1.1920929e-7 is the single-precision epsilon, and a difference that small counts as no
    // change.
    EXPECT_FALSE(floats.hasChanged()) << "within single-precision epsilon";
    hostdata::defineFloatArray("test/floats", {1e-6f, 0.0f, 0.0f});
    EXPECT_TRUE(floats.hasChanged());
    hostdata::defineFloatArray("test/floats", {0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(floats.hasChanged()) << "length differs";

    hostdata::defineFloatArray("test/floats", {0.0f, 0.0f, 0.0f});
    // Makes the next check report a change, even though the values are three zeros again.
    floats.forceChanged();
    EXPECT_TRUE(floats.hasChanged());
}

// A text's last value holds the dataref's byte count (reserve), zero-padded;
// the padding is no part of the text.
TEST_F(DataRefAccessTest, TextChangeDetectionComparesTexts) {
    hostdata::defineBytes("test/icao", std::string(40, '\0'), 32, true);
    DataRefAccess<std::string> icao("test/icao", ReadWrite);
    // Stores all 40 zero bytes as the value later reads are compared against.
    icao.reserve();  // last value: 40 zero bytes, the empty text
    EXPECT_FALSE(icao.hasChanged());
    icao = std::string("A320");
    EXPECT_TRUE(icao.hasChanged());
    icao.forceChanged();  // "A320" and the empty text differ in length: nothing to force
    EXPECT_TRUE(icao.hasChanged());
    icao = std::string("");
    EXPECT_FALSE(icao.hasChanged()) << "the empty text again, zero bytes behind it";
}

// Scalars start from a last value of zero; float and double allow their own
// precision's epsilon, int none.
TEST_F(DataRefAccessTest, ScalarChangeDetectionAllowsTheTypesEpsilon) {
    hostdata::defineInt("test/int", 0);
    hostdata::defineFloat("test/float", 0.0f);
    hostdata::defineDouble("test/double", 0.0);
    DataRefAccess<int> i("test/int");
    DataRefAccess<float> f("test/float");
    DataRefAccess<double> d("test/double");
    // Every dataref is 0 and the last value starts at 0, so nothing has changed yet.
    EXPECT_FALSE(i.hasChanged());
    EXPECT_FALSE(f.hasChanged());
    EXPECT_FALSE(d.hasChanged());

    struct Row {
        double value;
        bool intChanged, floatChanged, doubleChanged;
    };
    const Row rows[] = {
        {2.220446049250313e-16, false, false, false},  // double epsilon: still equal
        {4.5e-16, false, false, true},
        {1.1920929e-7, false, false, true},  // float epsilon: still equal as float
        {2.5e-7, false, true, true},
        {1.0, true, true, true},
        {-1.0, true, true, true},
    };
    for (const Row& row : rows) {
        hostdata::setValue("test/int", row.value);
        hostdata::setValue("test/float", row.value);
        hostdata::setValue("test/double", row.value);
        EXPECT_EQ(i.hasChanged(), row.intChanged) << row.value;
        EXPECT_EQ(f.hasChanged(), row.floatChanged) << row.value;
        EXPECT_EQ(d.hasChanged(), row.doubleChanged) << row.value;
    }
}

namespace {
// Receives what the dataref editor would be told about new datarefs.
struct EditorInbox {
    // Static, so the plain function the host calls can record into it; each entry is a message id
    // and its parameter as text.
    static inline std::vector<std::pair<int, std::string>> messages;
    static void receive(XPLMPluginID, int message, void* param) {
        // A null parameter is recorded as empty text.
        messages.emplace_back(message, param ? static_cast<const char*>(param) : "");
    }
};

// Counts the calls to doNotify; inheriting the constructors and assignment lets it stand in for
// DataRefAccess<float>.
class CountingAccessor : public DataRefAccess<float> {
public:
    using DataRefAccess<float>::DataRefAccess;
    using DataRefAccess<float>::operator=;
    void doNotify() override { ++notifications; }
    int notifications = 0;
};
}  // namespace

// An accessor may create the dataref as shared data: the dataref editor hears
// of it, a change by someone else reaches doNotify, and the destructor
// withdraws the share.
TEST_F(DataRefAccessTest, SharingCreatesAnnouncesNotifiesAndWithdraws) {
    simhost::Host& host = hostdata::host();
    simhost::InProcessPlugin editor;
    editor.filePath = "/editor.xpl";
    editor.signature = "xplanesdk.examples.DataRefEditor";
    editor.entryPoints.receiveMessage = EditorInbox::receive;
    simhost::Plugin editorPlugin = host.addInProcessPlugin(editor);
    // The editor must be enabled to receive messages; the inbox is cleared afterwards, so only
    // messages caused by sharing are counted.
    ASSERT_TRUE(editorPlugin.enable());
    EditorInbox::messages.clear();
    // The shares are counted under this plug-in's registrations.
    const simhost::Plugin self = host.addInProcessPlugin({"/self.xpl", "Self", "test.self", "", {}});
    {
        // The arguments are ReadWrite, sharing on and announcing on, so the name is created as a
        // float share and announced.
        CountingAccessor shared("test/shared", ReadWrite, true, true);
        ASSERT_NE(shared.handle(), nullptr);
        EXPECT_EQ(host.dataRefTypes("test/shared"), xplmType_Float);
        EXPECT_EQ(self.registrations().sharedData, 1);
        // Exactly one message, carrying the new name.
        EXPECT_EQ(EditorInbox::messages,
                  (std::vector<std::pair<int, std::string>>{{0x01000000, "test/shared"}}));

        host.set("test/shared", 3.5);  // someone else writes
        // A write by the host counts as a change by someone else and calls doNotify once.
        EXPECT_EQ(shared.notifications, 1);
        EXPECT_EQ(static_cast<float>(shared), 3.5f);
        shared = 4.5f;  // our own write notifies nobody here
        EXPECT_EQ(shared.notifications, 1);
        EXPECT_EQ(host.get("test/shared"), 4.5);

        // A dataref that exists already is used, not shared again or announced.
        CountingAccessor existing("test/shared", ReadOnly, true, true);
        EXPECT_EQ(self.registrations().sharedData, 1);
        EXPECT_EQ(EditorInbox::messages.size(), 1u);
    }
    // Both destructors have run, and the share is withdrawn.
    EXPECT_EQ(self.registrations().sharedData, 0);
    host.set("test/shared", 5.5);  // nobody left to notify

    // A double is shared as double alone.
    DataRefAccess<double> position("test/position", ReadOnly, true, false);
    EXPECT_EQ(host.dataRefTypes("test/position"), xplmType_Double);
    EXPECT_EQ(EditorInbox::messages.size(), 1u) << "announce off";
}

TEST_F(DataRefAccessTest, SharingIsRefusedWithItsText) {
    hostdata::host().addInProcessPlugin({"/self.xpl", "Self", "test.self", "", {}});
    // Creates test/shared as an int share.
    DataRefAccess<int> asInt("test/shared", ReadOnly, true);
    DataRefAccess<float> asFloat("test/other");
    try {
        // Sharing that name again as float is refused because the types differ.
        asFloat.shareDataRef("test/shared", false);
        ADD_FAILURE() << "shared under another type";
    } catch (const IncompatibleTypeException& ex) {
        EXPECT_STREQ(ex.what(),
                     "Could not share data test/shared type mismatch with already existing data.");
    }

    DataRefAccess<bool> flag("test/flag");
    // A bool accessor refuses both to share and to unshare.
    for (const auto& call : {std::function<void()>([&] { flag.shareDataRef("test/flag", false); }),
                             std::function<void()>([&] { flag.unshareData(); })}) {
        try {
            call();
            ADD_FAILURE() << "a bool accessor shared";
        } catch (const IncompatibleTypeException& ex) {
            EXPECT_STREQ(ex.what(), "No type defined for sharing data");
        }
    }
    // The constructor swallows the refusal.
    DataRefAccess<bool> sharedFlag("test/flag", ReadOnly, true);
    // The refused share created nothing.
    EXPECT_FALSE(hostdata::host().hasDataRef("test/flag"));
}

namespace {
// Datarefs a plug-in publishes through accessors; the array and text readers
// honour offsets and counts and remember how they were asked.
struct Published {
    // Static inline members outlive each test, so floatReads is cleared before use.
    static inline std::vector<float> floats{1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    static inline std::string text = "EDDF";  // served without a terminating zero
    static inline std::vector<std::pair<int, int>> floatReads;  // offset, max (-1: count only)

    static int readInt(void*) { return 5; }
    static float readFloat(void*) { return 2.5f; }
    static double readDouble(void*) { return 1.25; }
    // With no buffer it returns the element count and records max as −1. Otherwise it copies up to
    // max elements from offset and returns how many it copied.
    static int readFloats(void*, float* out, int offset, int max) {
        floatReads.emplace_back(offset, out ? max : -1);
        if (!out) return static_cast<int>(floats.size());
        int n = 0;
        for (int i = offset; i < static_cast<int>(floats.size()) && n < max; ++i) out[n++] = floats[i];
        return n;
    }
    // Serves the four bytes of text with no terminating zero, honouring offset and max.
    static int readText(void*, void* out, int offset, int max) {
        if (!out) return static_cast<int>(text.size());
        int n = 0;
        for (int i = offset; i < static_cast<int>(text.size()) && n < max; ++i)
            static_cast<char*>(out)[n++] = text[i];
        return n;
    }

    static void publish() {
        // Registers the four datarefs under a third plug-in; pub/position is declared float and
        // double, with a reader for each.
        simhost::Host::instance().addInProcessPlugin({"/published.xpl", "Publisher", "test.publisher", "", {}});
        XPLMRegisterDataAccessor("pub/int", xplmType_Int, 0, readInt, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        XPLMRegisterDataAccessor("pub/position", xplmType_Float | xplmType_Double, 0, nullptr, nullptr,
                                 readFloat, nullptr, readDouble, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr);
        XPLMRegisterDataAccessor("pub/floats", xplmType_FloatArray, 0, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, readFloats, nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
        XPLMRegisterDataAccessor("pub/text", xplmType_Data, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, readText, nullptr, nullptr,
                                 nullptr);
    }
};
}  // namespace

TEST_F(DataRefAccessTest, ReadsDatarefsPublishedThroughAccessors) {
    Published::publish();
    // Clears the reads recorded by earlier calls.
    Published::floatReads.clear();
    EXPECT_EQ(static_cast<int>(DataRefAccess<int>("pub/int")), 5);
    EXPECT_EQ(static_cast<float>(DataRefAccess<float>("pub/position")), 2.5f);
    // The same dataref reads 2.5 as float and 1.25 as double, so each accessor uses its own typed
    // read.
    EXPECT_EQ(static_cast<double>(DataRefAccess<double>("pub/position")), 1.25);
    // Four bytes with no zero are still read as the whole text.
    EXPECT_EQ(static_cast<std::string>(DataRefAccess<std::string>("pub/text")), "EDDF");

    DataRefAccess<std::vector<float>> floats("pub/floats");
    EXPECT_EQ(static_cast<std::vector<float>>(floats), Published::floats);
    // The size first, then every element from offset 0.
    EXPECT_EQ(Published::floatReads, (std::vector<std::pair<int, int>>{{0, -1}, {0, 5}}));
    // Index 4 is the array's last element, 5.0.
    EXPECT_EQ(floats[4], 5.0f);
    // None of these reads was made off the main thread.
    EXPECT_EQ(hostdata::offMainThreadCalls(), 0u);
}
