// The value holder against datarefs served by the headless host.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/HostDatarefs.h"
#include "core/ManagedDataref.h"

namespace {
class ManagedDatarefTest : public ::testing::Test {
protected:
    // Clears the host's datarefs, so that each test defines only the names it uses.
    void SetUp() override { hostdata::reset(); }

    // The holder is initialised and then updated, because init alone holds no value yet. It is
    // returned by copy.
    static ManagedDataref updated(const std::string& name) {
        ManagedDataref holder;
        holder.init(name);
        holder.update();
        return holder;
    }
    // Every value a holder with numeric values keeps, read element by element.
    static std::vector<double> values(const ManagedDataref& holder) {
        std::vector<double> result;
        // Forty is above the 29-element cap. Reading stops at the first index that throws, so the
        // count equals the number of values held.
        for (int i = 0; i < 40; ++i) {
            try {
                result.push_back(holder.val(i));
            } catch (const std::out_of_range&) {
                break;
            }
        }
        return result;
    }
};

// Gives n values, i + 0.5 each. For example ramp(3) is 0.5, 1.5, 2.5.
std::vector<float> ramp(int n) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(static_cast<float>(i) + 0.5f);
    return v;
}
}  // namespace

// A holder that was never initialised has type 0, the name "null", the value -1 and the text
// "invalid nav".
TEST_F(ManagedDatarefTest, EmptyHolder) {
    ManagedDataref holder;
    EXPECT_EQ(holder.type(), 0);
    EXPECT_EQ(holder.name(), "null");
    EXPECT_EQ(holder.val(), -1);
    EXPECT_EQ(holder.valS(), "invalid nav");
}

// Each type range is read through its own call, as many values as it gives.
TEST_F(ManagedDatarefTest, UpdateReadsByTypeRange) {
    // Each row defines "t" with one type mask and gives the values and text expected after an
    // update. The masks are those of the SDK: 1 int, 2 float, 4 double, 8 float array, 16 int
    // array, 32 data.
    struct Row {
        const char* what;
        void (*define)();
        int type;
        std::vector<double> values;
        std::string text;
    };
    const Row rows[] = {
        {"int", [] { hostdata::defineInt("t", 3); }, 1, {3.0}, "invalid nav"},
        {"float", [] { hostdata::defineFloat("t", 2.5f); }, 2, {2.5}, "invalid nav"},
        {"int and float", [] { hostdata::defineFloat("t", 4.5f, 3); }, 3, {4.5}, "invalid nav"},
        {"float and double", [] { hostdata::defineDouble("t", 6.25, 6); }, 6, {6.25}, "invalid nav"},
        // A float read of a dataref without the float type answers 0.
        {"double", [] { hostdata::defineDouble("t", 1234.5, 4); }, 4, {1234.5}, "invalid nav"},
        {"int and double", [] { hostdata::defineDouble("t", -7.25, 5); }, 5, {-7.25}, "invalid nav"},
        {"int, float and double", [] { hostdata::defineDouble("t", 8.5, 7); }, 7, {8.5}, "invalid nav"},
        {"5 floats", [] { hostdata::defineFloatArray("t", ramp(5)); }, 8,
         {0.5, 1.5, 2.5, 3.5, 4.5}, "invalid nav"},
        {"float array and int", [] { hostdata::defineFloatArray("t", ramp(2), 9); }, 9,
         {0.5, 1.5}, "invalid nav"},
        {"ints", [] { hostdata::defineIntArray("t", {-3, 7}); }, 16, {-3.0, 7.0}, "invalid nav"},
        {"empty float array", [] { hostdata::defineFloatArray("t", {}); }, 8, {}, "invalid nav"},
        {"text", [] { hostdata::defineBytes("t", std::string("ABC\0DEF", 7)); }, 32, {}, "ABC"},
        {"unknown type", [] { hostdata::defineFloat("t", 1.0f, 64); }, 64, {}, "invalid nav"},
    };
    // Every row redefines the same name, so the host is reset first.
    for (const Row& row : rows) {
        hostdata::reset();
        row.define();
        const ManagedDataref holder = updated("t");
        EXPECT_EQ(holder.type(), row.type) << row.what;
        EXPECT_EQ(holder.name(), "t") << row.what;
        // With no numeric value held, any index gives -1 instead of throwing, even index 7.
        if (row.values.empty()) {
            // No numeric value: every index reads -1.
            EXPECT_EQ(holder.val(0), -1) << row.what;
            EXPECT_EQ(holder.val(7), -1) << row.what;
        } else {
            EXPECT_EQ(values(holder), row.values) << row.what;
        }
        // A data dataref is read as text up to its first zero byte, so "ABC\0DEF" gives "ABC".
        // Every non-text type gives "invalid nav".
        EXPECT_EQ(holder.valS(), row.text) << row.what;
    }
}

TEST_F(ManagedDatarefTest, KeepsAtMost29ElementsAnd99Characters) {
    hostdata::defineFloatArray("floats", ramp(40));
    EXPECT_EQ(values(updated("floats")).size(), 29u);
    hostdata::defineIntArray("ints", std::vector<int>(35, 1));
    EXPECT_EQ(values(updated("ints")).size(), 29u);
    // 120 bytes without a zero are cut to the 99 characters kept.
    hostdata::defineBytes("text", std::string(120, 'x'));  // no terminating zero
    EXPECT_EQ(updated("text").valS(), std::string(99, 'x'));
}

// Indexes outside the values held are an error, never a read past them.
TEST_F(ManagedDatarefTest, ElementOutsideTheHeldValuesIsAnError) {
    hostdata::defineFloatArray("floats", ramp(3));
    const ManagedDataref holder = updated("floats");
    EXPECT_EQ(holder.val(2), 2.5);
    // Indexes at or past the count, the cap of 29 and negative ones all throw. The message names
    // the index, the dataref and the number held.
    for (int index : {3, 29, -1}) {
        try {
            holder.val(index);
            FAIL() << "index " << index << " read a value";
        } catch (const std::out_of_range& ex) {
            EXPECT_EQ(std::string(ex.what()),
                      "Element " + std::to_string(index) + " of floats is not held (3 values)");
        }
    }
    hostdata::defineFloat("scalar", 1.0f);
    // A scalar holds one value, so index 1 is past it and throws.
    EXPECT_THROW(updated("scalar").val(1), std::out_of_range);
}

TEST_F(ManagedDatarefTest, HoldsNoValueBeforeTheFirstUpdate) {
    hostdata::defineInt("t", 3);
    ManagedDataref holder;
    holder.init("t");
    // init already resolves the type, but val() stays -1 until update() reads the value.
    EXPECT_EQ(holder.type(), 1);
    EXPECT_EQ(holder.val(), -1);
    holder.update();
    EXPECT_EQ(holder.val(), 3.0);
}

TEST_F(ManagedDatarefTest, UnknownNameLogsOnceAndStaysUnresolved) {
    LogWatch watch;
    ManagedDataref holder;
    // The percent signs appear verbatim in the logged line below, so the name is not treated as a
    // format.
    holder.init("sim/no%s%n/such");  // a "%" in a name is not a format
    EXPECT_EQ(holder.type(), 0);
    EXPECT_EQ(holder.name(), "null");
    EXPECT_EQ(holder.val(), -1);
    // Exactly one line is logged for the unresolved name.
    ASSERT_EQ(watch.lines().size(), 1u);
    EXPECT_NE(watch.lines()[0].find("[ERROR] Dataref not found (ManagedDataref):sim/no%s%n/such"),
              std::string::npos);
}

// With nameOnly the name is stored without a lookup: no log line for a name
// the simulator does not know, and the type and handle stay as they were.
TEST_F(ManagedDatarefTest, InitWithNameOnlyStoresTheNameAlone) {
    LogWatch watch;
    ManagedDataref holder;
    holder.init("sim/unknown", true);
    EXPECT_EQ(holder.name(), "sim/unknown");
    EXPECT_EQ(holder.type(), 0);
    holder.update();
    EXPECT_EQ(holder.val(), -1);
    EXPECT_EQ(watch.count("Dataref not found"), 0);

    hostdata::defineFloat("test/float", 2.5f);
    hostdata::defineInt("test/int", 3);
    holder.init("test/float");
    // The name changes, but the handle and type of "test/float" stay. The update below therefore
    // reads 2.5 under the name "test/int".
    holder.init("test/int", true);
    EXPECT_EQ(holder.name(), "test/int");
    EXPECT_EQ(holder.type(), 2) << "the type of the dataref looked up before";
    holder.update();
    EXPECT_EQ(holder.val(), 2.5) << "read through the handle looked up before";
    // Without nameOnly the lookup runs again, switching to the int dataref's type and value.
    holder.init("test/int", false);
    holder.update();
    EXPECT_EQ(holder.type(), 1);
    EXPECT_EQ(holder.val(), 3.0);
}

TEST_F(ManagedDatarefTest, EmptyNameChangesNothing) {
    hostdata::defineInt("t", 3);
    LogWatch watch;
    ManagedDataref holder;
    // An empty name is ignored. It neither clears an earlier name nor logs anything.
    holder.init("");
    EXPECT_EQ(holder.name(), "null");
    holder.init("t");
    holder.init("");
    EXPECT_EQ(holder.name(), "t");
    EXPECT_TRUE(watch.lines().empty());
}

TEST_F(ManagedDatarefTest, UpdateOfAnUnreadableTypeEmptiesTheValues) {
    hostdata::defineFloat("t", 2.0f);
    ManagedDataref holder = updated("t");
    hostdata::defineFloat("t", 2.0f, 64);
    // A fresh lookup picks up the unknown type 64, so the update that follows discards the earlier
    // 2.0.
    holder.init("t");
    holder.update();
    EXPECT_EQ(holder.val(), -1);
}

TEST_F(ManagedDatarefTest, SetStoresNumberOrText) {
    ManagedDataref holder;
    // set stores a float as type 2 with no dataref behind it.
    holder.set(4.5f);
    EXPECT_EQ(holder.type(), 2);
    EXPECT_EQ(holder.val(), 4.5);
    // The text is cut to 99 characters and replaces the number, so val() is -1 afterwards.
    holder.set(std::string(150, 'y'));
    EXPECT_EQ(holder.type(), 32);
    EXPECT_EQ(holder.valS(), std::string(99, 'y'));
    EXPECT_EQ(holder.val(), -1);
}

TEST_F(ManagedDatarefTest, CopiesAreIndependent) {
    hostdata::defineFloat("t", 1.0f);
    ManagedDataref source = updated("t");
    ManagedDataref copy(source);
    ManagedDataref assigned;
    assigned = source;
    const ManagedDataref& itself = assigned;
    assigned = itself;  // self-assignment leaves it unchanged
    // Only the source is updated. The copy and the assigned holder keep 1.0, which shows they hold
    // their own values.
    hostdata::setValue("t", 2.0f);
    source.update();
    EXPECT_EQ(source.val(), 2.0);
    EXPECT_EQ(copy.val(), 1.0);
    EXPECT_EQ(assigned.val(), 1.0);
    EXPECT_EQ(assigned.name(), "t");
}

namespace {
int readYear(void*) { return 2024; }
// With no destination the accessor returns the full length, 4. Otherwise it copies from offset
// until the code or max runs out: offset 2 with max 10 gives "WI" and returns 2.
int readCode(void*, void* out, int offset, int max) {
    static const char code[] = {'L', 'O', 'W', 'I'};  // no terminating zero
    if (!out) return 4;
    int n = 0;
    for (int i = offset; i < 4 && n < max; ++i) static_cast<char*>(out)[n++] = code[i];
    return n;
}
}  // namespace

// The plug-in's own datarefs are served by accessors, texts without a zero.
TEST_F(ManagedDatarefTest, ReadsDatarefsPublishedThroughAccessors) {
    // Adds a plug-in to the host so that the test's own registrations below are made as that
    // plug-in.
    hostdata::host().addInProcessPlugin({"/published.xpl", "Publisher", "test.publisher", "", {}});
    XPLMRegisterDataAccessor("pub/year", xplmType_Int, 0, readYear, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    XPLMRegisterDataAccessor("pub/code", xplmType_Data, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, readCode, nullptr, nullptr, nullptr);
    EXPECT_EQ(updated("pub/year").val(), 2024.0);
    // The text comes from the returned byte count, since the accessor writes no terminating zero.
    EXPECT_EQ(updated("pub/code").valS(), "LOWI");
}
