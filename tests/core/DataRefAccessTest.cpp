// The typed accessor against datarefs served by the headless host.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/DataRefAccess.h"
#include "core/HostDatarefs.h"

namespace {
class DataRefAccessTest : public ::testing::Test {
protected:
    void SetUp() override { hostdata::reset(); }
};

// The type error an accessor of T reports for a dataref, or none.
template <typename T>
std::optional<std::string> typeError(const std::string& name) {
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
        hostdata::defineFloat(name, 1.0f, row.mask);
        const auto expect = [&](bool ok, const std::optional<std::string>& error,
                                const char* text) {
            if (ok) {
                EXPECT_FALSE(error) << name << ": " << error.value_or("");
            } else {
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
    DataRefAccess<float> floatOnMask6("test/float_and_double");
    EXPECT_NE(floatOnMask6.handle(), nullptr);
    EXPECT_EQ(static_cast<float>(floatOnMask6), 3.5f);
    EXPECT_DOUBLE_EQ(static_cast<double>(DataRefAccess<double>("test/double")), 48.123456789);
    DataRefAccess<double> doubleOnMask4("test/double_only");
    EXPECT_NE(doubleOnMask4.handle(), nullptr);
    EXPECT_DOUBLE_EQ(static_cast<double>(doubleOnMask4), 9.75);
    EXPECT_EQ(static_cast<std::vector<float>>(DataRefAccess<std::vector<float>>("test/floats")),
              (std::vector<float>{1.5f, -2.0f, 3.25f}));
    EXPECT_EQ(static_cast<std::vector<int>>(DataRefAccess<std::vector<int>>("test/ints")),
              (std::vector<int>{4, 5, 6, 7}));
}

TEST_F(DataRefAccessTest, MissingDatarefIsSilentAndReadsZero) {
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
        missingFloat.lookUp("test/nothing");
        FAIL() << "lookUp found a missing dataref";
    } catch (const LookupException& ex) {
        EXPECT_NE(dynamic_cast<const NotFoundException*>(&ex), nullptr);
        EXPECT_STREQ(ex.what(), "test/nothing not found in X-Plane's available Datarefs.");
    }
}

TEST_F(DataRefAccessTest, BoolAccessorKeepsTheHandleOfAnExistingDataref) {
    hostdata::defineInt("test/flag", 1);
    DataRefAccess<bool> flag("test/flag");
    EXPECT_NE(flag.handle(), nullptr);
}

TEST_F(DataRefAccessTest, WritabilityIsCheckedOnlyForWritingModes) {
    hostdata::defineFloat("test/readonly", 1.0f);
    hostdata::defineFloat("test/writable", 1.0f, 2, true);
    struct Row {
        const char* name;
        RWType mode;
        bool refused;
    };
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
    readOnly = 5.0f;
    EXPECT_EQ(static_cast<float>(readOnly), 1.0f);
    DataRefAccess<float> readWrite("test/value", ReadWrite);
    readWrite = 5.0f;
    EXPECT_EQ(static_cast<float>(readOnly), 5.0f);
}

// Texts published without a terminating zero are bounded by the byte count.
TEST_F(DataRefAccessTest, TextReadStopsAtTheFirstZeroOrTheByteCount) {
    struct Row {
        std::string bytes;
        std::string text;
    };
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
        EXPECT_EQ(static_cast<std::string>(text), row.text) << "second read, reused buffer";
    }
}

TEST_F(DataRefAccessTest, ArrayElementsAndWritesAtOffsets) {
    hostdata::defineFloatArray("test/floats", {1.0f, 2.0f, 3.0f, 4.0f}, 8, true);
    DataRefAccess<std::vector<float>> floats("test/floats", ReadWrite);
    EXPECT_EQ(floats[2], 3.0f);
    EXPECT_THROW(floats[4], std::out_of_range);

    floats.setVal(1, 9.5f);  // writes that one element at its offset
    EXPECT_EQ(static_cast<std::vector<float>>(floats),
              (std::vector<float>{1.0f, 9.5f, 3.0f, 4.0f}));
    EXPECT_THROW(floats.setVal(4, 1.0f), std::out_of_range);

    hostdata::defineIntArray("test/ints", {1, 2, 3, 4}, 16, true);
    DataRefAccess<std::vector<int>> ints("test/ints", ReadWrite);
    ints.reserve(3);  // a fresh buffer grows with zeros; its first three are written
    EXPECT_EQ(static_cast<std::vector<int>>(ints), (std::vector<int>{0, 0, 0, 4}));
    ints = std::vector<int>{5, 6};  // from offset 0
    EXPECT_EQ(static_cast<std::vector<int>>(ints), (std::vector<int>{5, 6, 0, 4}));
}

TEST_F(DataRefAccessTest, TextWriteIncludesTheTerminatingZero) {
    hostdata::defineBytes("test/text", "XXXXXXXX", 32, true);
    DataRefAccess<std::string> text("test/text", ReadWrite);
    text = std::string("AB");
    EXPECT_EQ(static_cast<std::string>(text), "AB");
}

TEST_F(DataRefAccessTest, ArrayChangeDetection) {
    hostdata::defineFloatArray("test/floats", {0.0f, 0.0f, 0.0f});
    DataRefAccess<std::vector<float>> floats("test/floats");
    floats.reserve();  // last value: three zeros
    EXPECT_FALSE(floats.hasChanged());
    hostdata::defineFloatArray("test/floats", {1.1920929e-7f, 0.0f, 0.0f});
    EXPECT_FALSE(floats.hasChanged()) << "within single-precision epsilon";
    hostdata::defineFloatArray("test/floats", {1e-6f, 0.0f, 0.0f});
    EXPECT_TRUE(floats.hasChanged());
    hostdata::defineFloatArray("test/floats", {0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(floats.hasChanged()) << "length differs";

    hostdata::defineFloatArray("test/floats", {0.0f, 0.0f, 0.0f});
    floats.forceChanged();
    EXPECT_TRUE(floats.hasChanged());
}

namespace {
// Datarefs a plug-in publishes through accessors; the array and text readers
// honour offsets and counts and remember how they were asked.
struct Published {
    static inline std::vector<float> floats{1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    static inline std::string text = "EDDF";  // served without a terminating zero
    static inline std::vector<std::pair<int, int>> floatReads;  // offset, max (-1: count only)

    static int readInt(void*) { return 5; }
    static float readFloat(void*) { return 2.5f; }
    static double readDouble(void*) { return 1.25; }
    static int readFloats(void*, float* out, int offset, int max) {
        floatReads.emplace_back(offset, out ? max : -1);
        if (!out) return static_cast<int>(floats.size());
        int n = 0;
        for (int i = offset; i < static_cast<int>(floats.size()) && n < max; ++i) out[n++] = floats[i];
        return n;
    }
    static int readText(void*, void* out, int offset, int max) {
        if (!out) return static_cast<int>(text.size());
        int n = 0;
        for (int i = offset; i < static_cast<int>(text.size()) && n < max; ++i)
            static_cast<char*>(out)[n++] = text[i];
        return n;
    }

    static void publish() {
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
    Published::floatReads.clear();
    EXPECT_EQ(static_cast<int>(DataRefAccess<int>("pub/int")), 5);
    EXPECT_EQ(static_cast<float>(DataRefAccess<float>("pub/position")), 2.5f);
    EXPECT_EQ(static_cast<double>(DataRefAccess<double>("pub/position")), 1.25);
    EXPECT_EQ(static_cast<std::string>(DataRefAccess<std::string>("pub/text")), "EDDF");

    DataRefAccess<std::vector<float>> floats("pub/floats");
    EXPECT_EQ(static_cast<std::vector<float>>(floats), Published::floats);
    // The size first, then every element from offset 0.
    EXPECT_EQ(Published::floatReads, (std::vector<std::pair<int, int>>{{0, -1}, {0, 5}}));
    EXPECT_EQ(floats[4], 5.0f);
    EXPECT_EQ(hostdata::offMainThreadCalls(), 0u);
}
