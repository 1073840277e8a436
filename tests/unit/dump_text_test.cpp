/*
 * Checks the text helpers for dumps: toStr writes numbers with optional zero padding, GetTypeTag
 * names an element type, GetTimeString stamps the current time, and DumpNamePrefix joins the dump
 * folder, a time text and a number into the start of a file name.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "base/KorvelPaths.h"
#include "diag/DumpText.h"

using namespace KorvelSpace;

TEST(DumpText, ToStrPadsToTheWidthAndWritesPlainDecimalsWithoutOne) {
    struct Case {
        int64_t value;
        uint16_t width;
        const char* unsignedText;
        const char* signedText;
        const char* shortText;
    };
    // Each value is cast to all three types, so the table stays within int16_t; larger and
    // negative values are checked after the loop.
    const Case cases[] = {
        {5, 2, "05", "05", "05"},
        {2024, 4, "2024", "2024", "2024"},
        {7, 0, "7", "7", "7"},
        {0, 0, "0", "0", "0"},
        {123, 2, "123", "123", "123"},  // a width never truncates
        {32767, 0, "32767", "32767", "32767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(toStr<uint32_t>(static_cast<uint32_t>(c.value), c.width), c.unsignedText);
        EXPECT_EQ(toStr<int32_t>(static_cast<int32_t>(c.value), c.width), c.signedText);
        EXPECT_EQ(toStr<int16_t>(static_cast<int16_t>(c.value), c.width), c.shortText);
    }
    EXPECT_EQ(toStr<uint32_t>(4294967295u, 0), "4294967295");
    EXPECT_EQ(toStr<int32_t>(-42, 0), "-42");
    EXPECT_EQ(toStr<int16_t>(-32768, 0), "-32768");
}

TEST(DumpText, TypeTagsNameTheRawElementTypes) {
    EXPECT_EQ(GetTypeTag<uint8_t>(), "uint8");
    EXPECT_EQ(GetTypeTag<float>(), "float32");
    EXPECT_EQ(GetTypeTag<uint16_t>(), "uint16");
}

TEST(DumpText, TimeStringIsTheLocalTimeOfTheCall) {
    time_t before = time(nullptr);
    std::string text = GetTimeString();
    time_t after = time(nullptr);
    ASSERT_TRUE(std::regex_match(text, std::regex("[0-9]{8}_[0-9]{6}"))) << text;
    auto format = [](time_t when) {
        struct tm local = {};
        localtime_r(&when, &local);
        char buffer[32];
        strftime(buffer, sizeof(buffer), "%Y%m%d_%H%M%S", &local);
        return std::string(buffer);
    };
    // The clock may pass into the next second during the call, so the times before and after it
    // are both accepted.
    EXPECT_TRUE(text == format(before) || text == format(after)) << text;
}

TEST(DumpText, NamePrefixStartsInTheDumpFolder) {
    // The time text goes in as given, even when it is no time, and the number is not padded.
    EXPECT_EQ(DumpNamePrefix("20240307_090503", 120),
              std::string(g_dumpDir) + "/korVel_20240307_090503_f120");
    EXPECT_EQ(DumpNamePrefix("???", 0), std::string(g_dumpDir) + "/korVel_???_f0");
}
