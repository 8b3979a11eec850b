// Published datarefs against the headless host: registration, the read rules
// of texts and arrays as a reader sees them through the SDK, writes by another
// plug-in, refusal and withdrawal.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "core/HostDatarefs.h"
#include "core/OwnedDataRef.h"

namespace {
static_assert(!std::is_copy_constructible<OwnedDataRef<float>>::value, "its address is the refcon");
static_assert(!std::is_move_constructible<OwnedDataRef<std::string>>::value, "its address is the refcon");
static_assert(!std::is_copy_assignable<OwnedDataRef<int>>::value, "its address is the refcon");

class OwnedDataRefTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostdata::reset();
        simhost::InProcessPlugin other;
        other.name = "reader";
        other.signature = "test.reader";
        reader = hostdata::host().addInProcessPlugin(other);
        // Added last: the test's own SDK calls count as the publisher's.
        simhost::InProcessPlugin self;
        self.name = "publisher";
        self.signature = "test.publisher";
        publisher = hostdata::host().addInProcessPlugin(self);
    }
    void TearDown() override {
        EXPECT_TRUE(hostdata::host().faults().empty());
        hostdata::reset();
    }

    // Runs fn as the other plug-in, the way a foreign reader reaches our datarefs.
    template <typename Fn>
    void asReader(Fn&& fn) {
        hostdata::host().runAs(reader, fn);
    }

    simhost::Plugin publisher;
    simhost::Plugin reader;
};

// What a reader gets from XPLMGetDatab(offset, max) into a buffer that starts
// filled with '#', so bytes beyond the count show that nothing more was written.
struct BytesRead {
    int count;
    std::string buffer;
};
BytesRead readBytes(XPLMDataRef ref, int offset, int max, int bufferSize = 16) {
    std::string buffer(static_cast<std::size_t>(bufferSize), '#');
    const int count = XPLMGetDatab(ref, buffer.data(), offset, max);
    return {count, buffer};
}
}  // namespace

TEST_F(OwnedDataRefTest, AnUnwrittenValueReadsAsZeroOrEmpty) {
    OwnedDataRef<float> f("test/published/float");
    OwnedDataRef<int> i("test/published/int");
    OwnedDataRef<double> d("test/published/double");
    OwnedDataRef<std::string> s("test/published/text");
    OwnedDataRef<std::vector<float>> v("test/published/floats");
    asReader([&] {
        EXPECT_EQ(XPLMGetDataf(XPLMFindDataRef("test/published/float")), 0.0f);
        EXPECT_EQ(XPLMGetDatai(XPLMFindDataRef("test/published/int")), 0);
        EXPECT_EQ(XPLMGetDatad(XPLMFindDataRef("test/published/double")), 0.0);
        EXPECT_EQ(XPLMGetDatab(XPLMFindDataRef("test/published/text"), nullptr, 0, 0), 0);
        EXPECT_EQ(XPLMGetDatavf(XPLMFindDataRef("test/published/floats"), nullptr, 0, 0), 0);
    });
}

// Each type is registered read-only in its own slot with its type code; a
// write by someone else changes nothing.
TEST_F(OwnedDataRefTest, ReadOnlyRegistrationServesTheHeldValue) {
    OwnedDataRef<float> f("test/published/float");
    OwnedDataRef<int> i("test/published/int");
    OwnedDataRef<double> d("test/published/double");
    OwnedDataRef<std::string> s("test/published/text");
    OwnedDataRef<std::vector<float>> v("test/published/floats");
    f.value = 12.5f;
    i.value = -7;
    d.value = 48.123456789012;
    s.value = "XGAA";
    v.value = {1.0f, 2.0f, 3.0f};

    asReader([&] {
        struct Row {
            const char* name;
            int types;
        };
        for (const Row& row : {Row{"test/published/float", xplmType_Float}, Row{"test/published/int", xplmType_Int},
                               Row{"test/published/double", xplmType_Double},
                               Row{"test/published/text", xplmType_Data},
                               Row{"test/published/floats", xplmType_FloatArray}}) {
            const XPLMDataRef ref = XPLMFindDataRef(row.name);
            ASSERT_NE(ref, nullptr) << row.name;
            EXPECT_EQ(XPLMGetDataRefTypes(ref), row.types) << row.name;
            EXPECT_EQ(XPLMCanWriteDataRef(ref), 0) << row.name;
        }
        EXPECT_EQ(XPLMGetDataf(XPLMFindDataRef("test/published/float")), 12.5f);
        EXPECT_EQ(XPLMGetDatai(XPLMFindDataRef("test/published/int")), -7);
        EXPECT_EQ(XPLMGetDatad(XPLMFindDataRef("test/published/double")), 48.123456789012);

        XPLMSetDataf(XPLMFindDataRef("test/published/float"), 99.0f);
        XPLMSetDatai(XPLMFindDataRef("test/published/int"), 99);
        char bytes[] = "EDDF";
        XPLMSetDatab(XPLMFindDataRef("test/published/text"), bytes, 0, 5);
    });
    EXPECT_EQ(f.value, 12.5f);
    EXPECT_EQ(i.value, -7);
    EXPECT_EQ(s.value, "XGAA");
    // The owner's assignment is what the next read sees.
    f.value = 3.0f;
    EXPECT_EQ(hostdata::host().get("test/published/float"), 3.0);
}

// A text is served without a terminating zero; a reader asking for the length
// first and then for that many bytes gets exactly the text.
TEST_F(OwnedDataRefTest, TextReadsAreBoundedByOffsetAndLength) {
    OwnedDataRef<std::string> s("test/published/text");
    s.value = "EDDF";
    const XPLMDataRef ref = XPLMFindDataRef("test/published/text");
    struct Row {
        int offset, max;
        int count;
        const char* start;  // the buffer's first bytes afterwards
    };
    const Row rows[] = {
        {0, 256, 4, "EDDF#"},  // no terminating zero
        {0, 4, 4, "EDDF#"},
        {0, 2, 2, "ED##"},
        {1, 2, 2, "DD##"},
        {2, 10, 2, "DF##"},
        {3, 1, 1, "F###"},
        {4, 10, 0, "####"},
        {9, 10, 0, "####"},
        {-1, 10, 0, "####"},
        {-5, 2, 0, "####"},
        {0, 0, 0, "####"},
        {0, -3, 0, "####"},
    };
    asReader([&] {
        EXPECT_EQ(XPLMGetDatab(ref, nullptr, 0, 0), 4);
        EXPECT_EQ(XPLMGetDatab(ref, nullptr, 3, 1), 4) << "no destination: the length, whatever else";
        for (const Row& row : rows) {
            const BytesRead got = readBytes(ref, row.offset, row.max, 300);
            EXPECT_EQ(got.count, row.count) << "offset " << row.offset << " max " << row.max;
            EXPECT_EQ(got.buffer.substr(0, std::string(row.start).size()), row.start)
                << "offset " << row.offset << " max " << row.max;
        }
    });
    // What a length-then-bytes reader assembles, after the value changed.
    s.value = "Glideward Alpha Intl";
    std::string text(static_cast<std::size_t>(XPLMGetDatab(ref, nullptr, 0, 0)), '\0');
    EXPECT_EQ(XPLMGetDatab(ref, text.data(), 0, static_cast<int>(text.size())), 20);
    EXPECT_EQ(text, "Glideward Alpha Intl");
    s.value.clear();
    EXPECT_EQ(XPLMGetDatab(ref, nullptr, 0, 0), 0);
    EXPECT_EQ(readBytes(ref, 0, 10).count, 0);
}

TEST_F(OwnedDataRefTest, ArrayReadsAreBoundedByOffsetAndCount) {
    OwnedDataRef<std::vector<float>> v("test/published/floats");
    v.value = {1.5f, 2.5f, 3.5f};
    const XPLMDataRef ref = XPLMFindDataRef("test/published/floats");
    struct Row {
        int offset, count;
        std::vector<float> read;
    };
    const Row rows[] = {
        {0, 10, {1.5f, 2.5f, 3.5f}}, {1, 10, {2.5f, 3.5f}}, {0, 2, {1.5f, 2.5f}}, {2, 1, {3.5f}},
        {3, 1, {}},                  {7, 1, {}},           {-1, 3, {}},          {0, -1, {}},
    };
    asReader([&] {
        EXPECT_EQ(XPLMGetDatavf(ref, nullptr, 0, 0), 3);
        for (const Row& row : rows) {
            std::vector<float> out(8, -99.0f);
            const int n = XPLMGetDatavf(ref, out.data(), row.offset, row.count);
            ASSERT_EQ(n, static_cast<int>(row.read.size())) << "offset " << row.offset;
            EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + n), row.read);
            EXPECT_EQ(out[static_cast<std::size_t>(n)], -99.0f) << "nothing beyond the count";
        }
    });
}

// Writable registration (no publisher of the plug-in uses it): a write by
// another plug-in replaces the value and reaches the owner's callback once.
namespace {
std::vector<std::string> writtenTexts;
std::vector<float> writtenFloats;
void noteText(const std::string& text) { writtenTexts.push_back(text); }
void noteFloat(const float& value) { writtenFloats.push_back(value); }
}  // namespace

TEST_F(OwnedDataRefTest, WritesFromAnotherPluginReachTheOwner) {
    writtenTexts.clear();
    writtenFloats.clear();
    OwnedDataRef<float> f("test/published/float", ReadWrite, false, &noteFloat);
    OwnedDataRef<std::string> s("test/published/text", ReadWrite, false, &noteText);
    OwnedDataRef<std::vector<float>> v("test/published/floats", WriteOnly);
    s.value = "old text";
    asReader([&] {
        EXPECT_EQ(XPLMCanWriteDataRef(XPLMFindDataRef("test/published/float")), 1);
        XPLMSetDataf(XPLMFindDataRef("test/published/float"), 4.25f);
        char bytes[] = {'A', 'B', 'C', '\0', 'D', 'E'};
        XPLMSetDatab(XPLMFindDataRef("test/published/text"), bytes, 0, 6);
        float values[] = {7.0f, 8.0f};
        XPLMSetDatavf(XPLMFindDataRef("test/published/floats"), values, 0, 2);
        // Write-only: nothing to read back.
        EXPECT_EQ(XPLMGetDatavf(XPLMFindDataRef("test/published/floats"), nullptr, 0, 0), 0);
    });
    EXPECT_EQ(f.value, 4.25f);
    EXPECT_EQ(s.value, "ABC");
    EXPECT_EQ(v.value, (std::vector<float>{7.0f, 8.0f}));
    EXPECT_EQ(writtenFloats, std::vector<float>{4.25f});
    EXPECT_EQ(writtenTexts, std::vector<std::string>{"ABC"});
    // A length limit without a zero byte takes that many bytes.
    char more[] = {'X', 'Y', 'Z'};
    XPLMSetDatab(XPLMFindDataRef("test/published/text"), more, 0, 2);
    EXPECT_EQ(s.value, "XY");
}

// A name someone else serves is refused: the exception names it, and the
// refused object leaves the other registration untouched.
TEST_F(OwnedDataRefTest, ARefusedRegistrationThrowsAndLeavesNothingBehind) {
    OwnedDataRef<float> first("test/published/float");
    first.value = 1.0f;
    try {
        OwnedDataRef<float> second("test/published/float");
        FAIL() << "registered twice";
    } catch (const DataRefNotPublishedException& e) {
        EXPECT_STREQ(e.what(), "test/published/float");
    }
    EXPECT_EQ(hostdata::host().get("test/published/float"), 1.0);
    EXPECT_EQ(publisher.registrations().dataAccessors, 1);
}

TEST_F(OwnedDataRefTest, DestructionWithdrawsTheDataref) {
    XPLMDataRef ref = nullptr;
    {
        OwnedDataRef<int> i("test/published/int");
        i.value = 5;
        ref = XPLMFindDataRef("test/published/int");
        EXPECT_EQ(XPLMIsDataRefGood(ref), 1);
        EXPECT_EQ(publisher.registrations().dataAccessors, 1);
    }
    EXPECT_EQ(XPLMIsDataRefGood(ref), 0);
    EXPECT_EQ(XPLMGetDatai(ref), 0);
    EXPECT_EQ(publisher.registrations().dataAccessors, 0);
    // The name can be published again.
    OwnedDataRef<int> again("test/published/int");
    again.value = 6;
    EXPECT_EQ(XPLMGetDatai(ref), 6);
}
