/*
 * Builds the built-in ICC profile as a fixed byte array. It writes the header, a nine-entry tag
 * table from byte 128, and the tag data from byte 240, leaving all other bytes zero. Writer stores
 * every number big-endian, as the profile format needs. Because build() and all of Writer's
 * members are constexpr, the array can be computed at compile time. The tag table's offsets and
 * sizes must match where the tag data is actually written.
 */
#include "zuz_xyz_icc_profile.h"

#include <cstdint>
#include <string_view>

namespace vov::velmora {

namespace {

using Profile = std::array<unsigned char, kZuzXyzProfileSize>;

// s15Fixed16 numbers of the profile.
constexpr std::uint32_t kOne = 0x00010000;
constexpr std::uint32_t kD50[3] = {0x0000F6D6, 0x00010000, 0x0000D32D};

struct Writer {
    Profile& bytes;
    constexpr void u16(std::size_t at, std::uint16_t v) {
        // The high byte comes first: 0x1234 is stored as 0x12 followed by 0x34.
        bytes[at] = static_cast<unsigned char>(v >> 8);
        bytes[at + 1] = static_cast<unsigned char>(v);
    }
    constexpr void u32(std::size_t at, std::uint32_t v) {
        u16(at, static_cast<std::uint16_t>(v >> 16));
        u16(at + 2, static_cast<std::uint16_t>(v));
    }
    // Copies the characters without a terminator; the bytes after them stay zero from the array's
    // initialisation.
    constexpr void text(std::size_t at, std::string_view s) {
        for (std::size_t i = 0; i < s.size(); ++i) bytes[at + i] = static_cast<unsigned char>(s[i]);
    }
    constexpr void xyz(std::size_t at, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
        // The signature takes bytes 0 to 3, bytes 4 to 7 stay zero, and X, Y and Z follow at 8, 12
        // and 16, making 20 bytes, the size given for each XYZ tag.
        text(at, "XYZ ");
        u32(at + 8, x);
        u32(at + 12, y);
        u32(at + 16, z);
    }
    constexpr void tag(int index, std::string_view signature, std::uint32_t offset,
                       std::uint32_t size) {
        // Entries are 12 bytes each after the 4-byte count at 128, so entry 3 starts at 132 + 36 =
        // 168.
        const std::size_t at = 132 + std::size_t(index) * 12;
        text(at, signature);
        u32(at + 4, offset);
        u32(at + 8, size);
    }
};

constexpr Profile build() {
    Profile bytes{};
    Writer w{bytes};
    // Header.
    w.u32(0, kZuzXyzProfileSize);
    w.u32(8, 0x02100000);
    w.text(12, "mntr");
    w.text(16, "RGB ");
    w.text(20, "XYZ ");
    w.u16(24, 2009);
    w.u16(26, 9);
    w.u16(28, 30);
    w.text(36, "acsp");
    w.text(48, "none");
    w.u32(64, 1);
    w.u32(68, kD50[0]);
    w.u32(72, kD50[1]);
    w.u32(76, kD50[2]);
    // Tag table.
    w.u32(128, 9);
    w.tag(0, "rXYZ", 240, 20);
    w.tag(1, "gXYZ", 260, 20);
    w.tag(2, "bXYZ", 280, 20);
    // All three curve tags point at the single 12-byte block at 300.
    w.tag(3, "rTRC", 300, 12);
    w.tag(4, "gTRC", 300, 12);
    w.tag(5, "bTRC", 300, 12);
    w.tag(6, "wtpt", 312, 20);
    w.tag(7, "desc", 332, 120);
    w.tag(8, "cprt", 452, 12);
    // Tag data: unit primaries, one identity curve shared by the three
    // channels, the D50 white, the description and the copyright.
    w.xyz(240, kOne, 0, 0);
    w.xyz(260, 0, kOne, 0);
    w.xyz(280, 0, 0, kOne);
    w.text(300, "curv");
    w.xyz(312, kD50[0], kD50[1], kD50[2]);
    w.text(332, "desc");
    // 20 is the length of the description text written at 344.
    w.u32(340, 20);
    w.text(344, "ZUZ Full Human Color");
    w.text(452, "text");
    w.text(460, "ZUZ");
    return bytes;
}

}  // namespace

const Profile zuz_xyz_icc_profile = build();

}  // namespace vov::velmora
