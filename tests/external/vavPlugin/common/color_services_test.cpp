// Colour services: the mode tables, the picker's scale, the record the
// host gets, and colours that change only when the host succeeds.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "color_services.h"

namespace {

using namespace vov::velmora;

// Modes 7, 14, 18 and the out-of-range -1 and 1000 have no entry: they give back the default plane
// count passed in, and space -1.
TEST(PluginColorServices, ModesGivePlanesAndSpaces) {
    // A default that no listed mode yields, so a fallback shows in the result.
    constexpr int16 kDefault = 9;
    const struct {
        int16 mode;
        int16 planes;
        int16 space;
    } cases[] = {
        {0, 1, -1},         {1, 1, 4},   {2, 3, -1},  {3, 3, 0},   {4, 4, 2},  {5, 3, 5},
        {6, 3, 1},          {7, kDefault, -1},        {8, 1, 4},   {9, 3, 3},  {10, 1, 4},
        {11, 3, 0},         {12, 3, 3},  {13, 4, 2},  {14, kDefault, -1},      {15, 1, 4},
        {16, 3, 0},         {17, 1, 4},  {18, kDefault, -1},       {-1, kDefault, -1},
        {1000, kDefault, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(CSPlanesFromMode(c.mode, kDefault), c.planes);
        EXPECT_EQ(CSModeToSpace(c.mode), c.space);
    }
}

TEST(PluginColorServices, ComponentsAreSetCopiedAndScaledForThePicker) {
    uint16_t colour[4];
    CSSetColor(colour, 0, 1, 128, 255);
    uint16_t copy[4] = {9, 9, 9, 9};
    CSCopyColor(copy, colour);
    EXPECT_EQ(copy[0], 0);
    EXPECT_EQ(copy[3], 255);
    // Into the picker each component is multiplied by 256 (1 becomes 256, 255 becomes 65280); back
    // out it is divided by 256, so 0x01FF comes back as 1.
    CSToPicker(copy);
    const uint16_t picked[4] = {0, 256, 32768, 65280};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(copy[i], picked[i]) << i;
    copy[1] = 0x01FF;  // the low byte is lost
    CSFromPicker(copy);
    const uint16_t back[4] = {0, 1, 128, 255};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(copy[i], back[i]) << i;
}

// A host that records the record it got and answers with a set colour.
struct FakeColourHost {
    // Static members let a plain function pointer reach the state; serve keeps the record before
    // writing 11, 22, 33, 44, so the test sees what went in and whether the host's colour was
    // copied back.
    static inline ColorServicesInfo seen{};
    static inline OSErr answer = 0;
    static OSErr serve(ColorServicesInfo* info) {
        seen = *info;
        CSSetColor(info->colorComponents, 11, 22, 33, 44);
        return answer;
    }
};

TEST(PluginColorServices, TheHostsRecordAndAnswer) {
    ColorServicesInfo info;
    // Filling with a non-zero byte pattern shows that CSInitInfo writes every field checked below
    // rather than leaving it as found.
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(CSInitInfo(&info), 0);
    EXPECT_EQ(info.infoSize, 36);
    EXPECT_EQ(info.selector, 1);
    EXPECT_EQ(info.sourceSpace, 0);
    EXPECT_EQ(info.resultSpace, -1);
    EXPECT_FALSE(info.resultGamutInfoValid);
    EXPECT_EQ(info.reserved, nullptr);
    EXPECT_EQ(info.pickerPrompt, nullptr);
    for (uint16_t c : info.colorComponents) EXPECT_EQ(c, 0);
    EXPECT_EQ(CSInitInfo(nullptr), vav_host::kNullPointer);

    // The picker must get this very pointer, as the check on pickerPrompt shows.
    const unsigned char prompt[] = "\x0BPick a tint";
    const struct {
        const char* name;
        bool pick;
        OSErr answer;
    } cases[] = {{"pick", true, 0}, {"pick refused", true, vav_host::kUserCanceled},
                 {"convert", false, 0}, {"convert failed", false, vav_host::kFailed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeColourHost::answer = c.answer;
        // Cleared each round so a record left by the previous case cannot pass the checks.
        FakeColourHost::seen = ColorServicesInfo{};
        uint16_t colour[4] = {1, 2, 3, 4};
        const OSErr result =
            c.pick ? HostCSPickColor(&FakeColourHost::serve, colour, prompt)
                   : HostCSConvertColor(&FakeColourHost::serve, vav_host::kSpaceLab,
                                        vav_host::kSpaceCMYK, colour);
        EXPECT_EQ(result, c.answer);
        const ColorServicesInfo& seen = FakeColourHost::seen;
        EXPECT_EQ(seen.infoSize, 36);
        EXPECT_EQ(seen.colorComponents[0], 1);  // the caller's colour went in
        EXPECT_EQ(seen.colorComponents[3], 4);
        if (c.pick) {
            EXPECT_EQ(seen.selector, vav_host::kChooseColor);
            EXPECT_EQ(seen.pickerPrompt, prompt);
        } else {
            EXPECT_EQ(seen.selector, vav_host::kConvertColor);
            EXPECT_EQ(seen.sourceSpace, vav_host::kSpaceLab);
            EXPECT_EQ(seen.resultSpace, vav_host::kSpaceCMYK);
        }
        // The host's 11 reaches the caller only on a zero answer; after a refusal or a failure the
        // caller's 1 stays.
        const uint16_t expected = c.answer == 0 ? 11 : 1;
        EXPECT_EQ(colour[0], expected);
    }
    uint16_t colour[4] = {1, 2, 3, 4};
    // With no host procedure both calls return kHostInsufficient and the caller's colour is left
    // as it was.
    EXPECT_EQ(HostCSPickColor(nullptr, colour, prompt), vav_host::kHostInsufficient);
    EXPECT_EQ(HostCSConvertColor(nullptr, 0, 1, colour), vav_host::kHostInsufficient);
    EXPECT_EQ(colour[0], 1);
}

}  // namespace
