// The Vav file layout: the structure written from codec data, and read back.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/recording_controller.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/Vav_input.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/zorerror.h"

namespace {

namespace tags = vov::io::tiff::tags;
using vov::io::tiff::_ifd;
using vov::io::tiff::_ifdlist;
using vov::io::tiff::_tagbase;
using vov::io::vav_input::_vav_tifffile;
using vov::io::vav_output::_ovrxfile;
using vov::iVav::_compressed_data;

// Bytes of every value, so that a block survives only when copied whole.
std::string pattern(std::size_t n, unsigned seed) {
    // Byte k is (37k + 11·seed) mod 256, so with seed 1 the bytes run 11, 48, 85 and so on.
    // Because 37 is odd, any 256 bytes in a row take every value once.
    std::string s(n, '\0');
    for (std::size_t k = 0; k < n; ++k) s[k] = char((k * 37 + seed * 11) & 0xFF);
    return s;
}

// A hand-made record, never passed through the codec. The layout code stores and returns it
// without decoding.
_compressed_data sample_data(int levels) {
    _compressed_data d;
    d.m_metalayer.width = 40;
    d.m_metalayer.height = 30;
    d.m_metalayer.precision = 0.75f;
    d.m_background.Blin = 0.25f;
    // 30.000002f differs from 30 in its last mantissa bits, so the bitwise comparison catches any
    // rounding on the way through the file.
    d.m_background.K = 30.000002f;
    d.m_background.C = 100.0f;
    // Code lengths exist only with levels, as in the encoder, where a 20x20 image had no tiles and
    // empty code lengths.
    if (levels > 0) {
        d.m_background.codelengthsB = pattern(23, 1);
        d.m_background.codelengthsC = pattern(17, 2);
    }
    d.m_background.i32MiniatureWidth = 5;
    d.m_background.i32MiniatureHeight = 4;
    // 8 bytes for each of the 5x4 miniature pixels, which is 160 bytes.
    d.m_background.miniature = pattern(8 * 20, 3);
    for (int k = 0; k < levels; ++k)
        d.m_tiles.push_back({5 * (k + 2), 4 * (k + 2), pattern(4 * std::size_t(k + 3), 10 + k)});
    return d;
}

struct Sample {
    _compressed_data data = sample_data(2);
    vov::image::_bitmap_image_uint8 thumbnail{
        new vov::image::_bitmap_image_meta(4, 3, vov::color::_colorspace_sRGB::create(true))};
    vov::image::_internal_image_meta meta{40, 30, 0.25f};

    Sample() {
        // 36 bytes fill the 4x3 raster at three bytes a pixel.
        const std::string px = pattern(4 * 3 * 3, 7);
        std::memcpy(thumbnail.get_raster().data(), px.data(), px.size());
        meta.get_format_blocks()["EXIF"].put_tag(
            "Make", vov::image::_meta_tag_write_string::create_tag(L"Acme"));
    }

    // The text that VavMetaXML must carry after a round trip.
    std::string meta_xml() const {
        std::ostringstream out;
        meta.serialize(out);
        return out.str();
    }

    // The file's bytes; `edit` may change the IFD list before it is written.
    std::string write(bool big = true, const std::function<void(_ifdlist&)>& edit = {}) const {
        // A fresh file for each call, so edits never pile up between writes.
        _ovrxfile file(data, thumbnail, meta);
        // Edits reach the Vav sublist before anything is written, so the saved offsets follow from
        // the edited tags.
        if (edit) edit(sublist(file));
        std::stringstream out;
        vov::io::basic_types::_writer writer(
            out, big ? vov::io::basic_types::ENDIAN_BIG : vov::io::basic_types::ENDIAN_LITTLE);
        file.save(writer);
        return out.str();
    }

    // Finds the Vav IFD list, which hangs from the top thumbnail IFD as a `_tag_ifds` pseudotag.
    // It throws if that tag is missing.
    static _ifdlist& sublist(_ovrxfile& file) {
        for (_tagbase* t : file.get().front()->pseudotags())
            if (auto* lists = dynamic_cast<vov::io::tiff::_tag_ifds*>(t))
                return *lists->get_ifdlists().front();
        throw std::logic_error("no IFD list");
    }
};

// The structure error's detail, the TIFF layer's text, or "" when all went well.
std::string error_of(const std::function<void()>& call) {
    // Only `_brxerror_runtime` is caught; any other exception escapes and fails the test. The
    // generic structural refusal gives way to its `why()` detail.
    try {
        call();
    } catch (const vov::_brxerror_runtime& e) {
        if (std::string(e.what()) == "Broken or unsupported Vav file") return e.why();
        return e.what();
    }
    return "";
}

std::string open_error(const std::string& bytes) {
    return error_of([&] {
        std::istringstream in(bytes);
        _vav_tifffile file(in);
    });
}

// Opens the file and then reads the blocks, so an error from opening shows up here as well.
std::string blocks_error(const std::string& bytes) {
    return error_of([&] {
        std::istringstream in(bytes);
        _vav_tifffile file(in);
        _compressed_data back;
        file.read_blocks(back, vov::g_task_controller_dummy);
    });
}

// Comparing bits also tells 0 from -0 and matches NaN with NaN, where == would not.
std::uint32_t float_bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// With `blocks` false, `b` comes from opening alone, so each of its blocks must be empty.
void expect_same_record(const _compressed_data& a, const _compressed_data& b, bool blocks) {
    EXPECT_EQ(a.m_metalayer.width, b.m_metalayer.width);
    EXPECT_EQ(a.m_metalayer.height, b.m_metalayer.height);
    EXPECT_EQ(float_bits(a.m_metalayer.precision), float_bits(b.m_metalayer.precision));
    EXPECT_EQ(float_bits(a.m_background.Blin), float_bits(b.m_background.Blin));
    EXPECT_EQ(float_bits(a.m_background.K), float_bits(b.m_background.K));
    EXPECT_EQ(float_bits(a.m_background.C), float_bits(b.m_background.C));
    EXPECT_EQ(a.m_background.i32MiniatureWidth, b.m_background.i32MiniatureWidth);
    EXPECT_EQ(a.m_background.i32MiniatureHeight, b.m_background.i32MiniatureHeight);
    ASSERT_EQ(a.m_tiles.size(), b.m_tiles.size());
    for (std::size_t k = 0; k < a.m_tiles.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(a.m_tiles[k].width, b.m_tiles[k].width);
        EXPECT_EQ(a.m_tiles[k].height, b.m_tiles[k].height);
        EXPECT_EQ(b.m_tiles[k].data, blocks ? a.m_tiles[k].data : "");
    }
    EXPECT_EQ(b.m_background.codelengthsB, blocks ? a.m_background.codelengthsB : "");
    EXPECT_EQ(b.m_background.codelengthsC, blocks ? a.m_background.codelengthsC : "");
    EXPECT_EQ(b.m_background.miniature, blocks ? a.m_background.miniature : "");
}

TEST(VavLayout, ReadsBackWhatWasWrittenBlockForBlock) {
    struct Case {
        const char* name;
        int levels;
        bool big;
    };
    const Case kCases[] = {
        {"three levels", 3, true},
        {"no residual level", 0, true},
        {"one level", 1, true},
        {"little-endian numbers", 3, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Sample s;
        s.data = sample_data(c.levels);
        const std::string bytes = s.write(c.big);
        if (c.big) {
            // The explicit length of 8 keeps the embedded zero bytes in the string.
            EXPECT_EQ(bytes.substr(0, 8), std::string("MM\0\x2A\0\0\0\x08", 8));
        }

        std::istringstream in(bytes);
        _vav_tifffile file(in);
        // The list holds the metalayer, the background and one IFD per level.
        EXPECT_EQ(file.get_ifdlist().size(), std::size_t(2 + c.levels));
        // After opening, the record holds the header fields but no blocks.
        const auto& open = file.get_compressed_data();
        expect_same_record(s.data, open, false);
        EXPECT_EQ(open.m_metalayer.format_version(), "0100");
        EXPECT_EQ(open.m_metalayer.vav_version(), "0204");
        // Only the legacy format version "0004" (see the version test) reads as iVrx.
        EXPECT_FALSE(open.m_metalayer.is_ivrx());
        EXPECT_EQ(open.m_metalayer.meta_xml, s.meta_xml());

        const auto& thumb = file.get_thumbnail();
        EXPECT_EQ(thumb.get_meta().get_width(), 4);
        EXPECT_EQ(thumb.get_meta().get_height(), 3);
        EXPECT_EQ(thumb.serial_data(), s.thumbnail.serial_data());

        _compressed_data back;
        file.read_blocks(back, vov::g_task_controller_dummy);
        expect_same_record(s.data, back, true);
        EXPECT_EQ(back.m_metalayer.meta_xml, s.meta_xml());
        // Blocks are read again on every call.
        _compressed_data again;
        file.read_blocks(again, vov::g_task_controller_dummy);
        expect_same_record(s.data, again, true);
    }
}

TEST(VavLayout, WritesTheEntriesOfEachIfd) {
    Sample s;
    std::istringstream in(s.write());
    _vav_tifffile file(in);
    auto ids = [](const _ifd& ifd) {
        std::vector<unsigned> out;
        for (const auto& [id, tag] : *ifd) out.push_back(id);
        return out;
    };
    // The thumbnail IFD's 16 entries come in ascending order and end with 32790, the IFDOffset
    // entry.
    EXPECT_EQ(ids(*file.get().front()),
              (std::vector<unsigned>{254, 256, 257, 258, 259, 262, 273, 274, 277, 278, 279, 282,
                                     283, 284, 296, 32790}));
    const _ifdlist& list = file.get_ifdlist();
    // The metalayer IFD holds the size and four Vav tags: the two versions, the precision and the
    // metadata XML, as the later edits of list[0] show.
    EXPECT_EQ(ids(*list[0]), (std::vector<unsigned>{256, 257, 32800, 32810, 32820, 32830}));
    EXPECT_EQ(ids(*list[1]).size(), 14u);
    // A level IFD holds the size, offsets, byte counts and a CRC; `level_ifd` builds the same set.
    EXPECT_EQ(ids(*list[2]), (std::vector<unsigned>{256, 257, 38000, 38010, 38020}));
    EXPECT_EQ((*list[0])[tags::VavPrecision].get_type(), _tagbase::FLOAT);
    EXPECT_EQ((*list[1])[tags::VavBrightnessMultiplier].get_type(), _tagbase::FLOAT);
    // The stored CRC is the zlib crc32 of the block, started from 0.
    EXPECT_EQ(list[1]->find_uint(tags::VavMiniatureCRC),
              crc32(0, reinterpret_cast<const Bytef*>(s.data.m_background.miniature.data()),
                    unsigned(s.data.m_background.miniature.size())));
}

TEST(VavLayout, EmptyCodeLengthBlocksHaveCrcZero) {
    Sample s;
    s.data = sample_data(0);
    std::istringstream in(s.write());
    _vav_tifffile file(in);
    const _ifd& background = *file.get_ifdlist()[1];
    // crc32 of no bytes, started from 0, is 0, so an empty block has a zero CRC.
    EXPECT_EQ(background.find_uint(tags::VavCodeLengthsBByteCounts), 0u);
    EXPECT_EQ(background.find_uint(tags::VavCodeLengthsBCRC), 0u);
    EXPECT_EQ(background.find_uint(tags::VavCodeLengthsCCRC), 0u);
}

TEST(VavLayout, ADamagedBlockFailsOnlyWhenItIsRead) {
    Sample s;
    const std::string bytes = s.write();
    std::istringstream in(bytes);
    _vav_tifffile file(in);
    struct Block {
        const char* name;
        const _ifd* ifd;
        unsigned offsets;
    };
    const _ifdlist& list = file.get_ifdlist();
    const Block kBlocks[] = {
        {"brightness code lengths", list[1], tags::VavCodeLengthsBOffsets},
        {"chroma code lengths", list[1], tags::VavCodeLengthsCOffsets},
        {"miniature", list[1], tags::VavMiniatureOffsets},
        {"first level", list[2], tags::VavLevelOffsets},
        {"last level", list[3], tags::VavLevelOffsets},
    };
    for (const auto& b : kBlocks) {
        SCOPED_TRACE(b.name);
        std::string damaged = bytes;
        // Every block is at least 12 bytes, so offset + 2 always falls inside it.
        damaged[b.ifd->find_uint(b.offsets) + 2] ^= 0x10;
        // Opening reads tags only, so it succeeds; the CRC fails only once the blocks are read.
        EXPECT_EQ(open_error(damaged), "");
        EXPECT_EQ(blocks_error(damaged), "Vav input: CRC mismatch");
    }
    // The thumbnail strip carries no CRC.
    std::string damaged = bytes;
    // The first byte of the thumbnail strip. Reading the blocks does not check it.
    damaged[file.get().front()->find_uint(tags::StripOffsets)] ^= 0x10;
    EXPECT_EQ(blocks_error(damaged), "");
}

TEST(VavLayout, VersionsNewerThanThisBuildAreRefused) {
    struct Case {
        const char* format;
        const char* codec;
        const char* error;
        bool legacy;
    };
    // Format versions up to "0100" are accepted, with "0004" read as legacy. Codec versions up to
    // "0204" are accepted. A version of the wrong length is refused.
    const Case kCases[] = {
        {"0100", "0204", "", false},
        {"0099", "0204", "", false},
        {"0004", "0204", "", true},
        {"0100", "0100", "", false},
        {"0101", "0204", "Vav input: unsupported file format version", false},
        {"010", "0204", "Vav input: unsupported file format version", false},
        {"01000", "0204", "Vav input: unsupported file format version", false},
        {"0100", "0205", "Vav input: unsupported Vav version", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.format) + "/" + c.codec);
        Sample s;
        const std::string bytes = s.write(true, [&](_ifdlist& list) {
            auto set = [&](unsigned id, const char* text) {
                auto* tag = new vov::io::tiff::_tag_undefined(id, _tagbase::UNDEFINED);
                // The test relies on `_add` putting this tag in place of the one `_ovrxfile`
                // wrote.
                list[0]->_add(tag);
                tag->get_undefined() = text;
            };
            set(tags::VavFormatVersion, c.format);
            set(tags::VavCodecVersion, c.codec);
        });
        EXPECT_EQ(open_error(bytes), c.error);
        // Once opening is refused there is nothing left to check.
        if (*c.error) continue;
        std::istringstream in(bytes);
        _vav_tifffile file(in);
        EXPECT_EQ(file.get_compressed_data().m_metalayer.is_ivrx(), c.legacy);
        EXPECT_EQ(file.get_compressed_data().m_metalayer.format_version(), c.format);
    }
}

// Assumes the tag is present. The IFD holds raw pointers, so the tag is deleted before its entry
// is erased.
void remove_tag(_ifd& ifd, unsigned id) {
    auto it = (*ifd).find(id);
    delete it->second;
    (*ifd).erase(it);
}

TEST(VavLayout, MetadataAndPrecisionAreOptional) {
    Sample s;
    const std::string bytes = s.write(true, [](_ifdlist& list) {
        remove_tag(*list[0], tags::VavMetaXML);
        remove_tag(*list[0], tags::VavPrecision);
    });
    std::istringstream in(bytes);
    _vav_tifffile file(in);
    EXPECT_EQ(file.get_compressed_data().m_metalayer.meta_xml, "");
    // A missing precision reads as 0.
    EXPECT_EQ(file.get_compressed_data().m_metalayer.precision, 0.0f);

    // Precision stored as a double reads as a float.
    const std::string as_double = s.write(true, [](_ifdlist& list) {
        auto* tag = new vov::io::tiff::_tag_double(tags::VavPrecision, _tagbase::DOUBLE);
        list[0]->_add(tag);
        tag->get_double().push_back(2.5);
    });
    std::istringstream in2(as_double);
    EXPECT_EQ(_vav_tifffile(in2).get_compressed_data().m_metalayer.precision, 2.5f);
}

// Overwrites the value field (and type and count) of one entry of the IFD at
// ifd_offset in a big-endian file.
void patch_entry(std::string& bytes, std::uint32_t ifd_offset, unsigned id, unsigned type,
                 std::uint32_t count, std::uint32_t value) {
    // Each entry is 12 bytes: id, type, count, value, all big-endian. A SHORT value sits in the
    // first two bytes of the value field, so callers write n << 16.
    auto u16 = [&](std::size_t at) {
        return unsigned(std::uint8_t(bytes[at])) << 8 | std::uint8_t(bytes[at + 1]);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + std::size_t(k)] = char(v >> (24 - 8 * k));
    };
    // The entry count comes first, then the entries. A missing id throws, and the test fails at
    // once.
    const unsigned n = u16(ifd_offset);
    for (unsigned k = 0; k < n; ++k) {
        const std::size_t at = ifd_offset + 2 + 12 * k;
        if (u16(at) != id) continue;
        bytes[at + 2] = char(type >> 8);
        bytes[at + 3] = char(type);
        put32(at + 4, count);
        put32(at + 8, value);
        return;
    }
    throw std::logic_error("no such entry");
}

TEST(VavLayout, ThumbnailsOtherThanOneStripOf8BitRgbAreRefused) {
    // TIFF type codes for BYTE, SHORT and LONG.
    constexpr unsigned SHORT = 3, LONG = 4, BYTE = 1;
    using Edit = std::function<void(std::string&)>;
    auto entry = [](unsigned id, unsigned type, std::uint32_t count, std::uint32_t value) -> Edit {
        // Every edit targets the IFD at offset 8, the thumbnail IFD.
        return [=](std::string& b) { patch_entry(b, 8, id, type, count, value); };
    };
    struct Case {
        const char* name;
        Edit edit;
        const char* error;
    };
    const Case kCases[] = {
        // An ordinary TIFF file: IFD 0 (16 entries) ends with IFDOffset.
        {"no IFDOffset", [](std::string& b) { b[8 + 2 + 12 * 15 + 1] = char(0x17); },
         "Vav input: IFDOffset tag not present"},
        {"grey", entry(tags::PhotometricInterpretation, SHORT, 1, 1u << 16),
         "Vav input: unsupported thumbnail PhotometricInterpretation"},
        {"LZW", entry(tags::Compression, SHORT, 1, 5u << 16),
         "Vav input: unsupported thumbnail Compression"},
        {"two samples", entry(tags::BitsPerSample, SHORT, 2, 0x00080008),
         "Vav input: only 3-color thumbnails are supported"},
        {"16-bit green", entry(tags::BitsPerSample, BYTE, 3, 0x08100800),
         "Vav input: unsupported thumbnail color depth"},
        {"flipped", entry(tags::Orientation, SHORT, 1, 3u << 16),
         "Vav input: unsupported thumbnail orientation"},
        {"planar", entry(tags::PlanarConfiguration, SHORT, 1, 2u << 16),
         "Vav input: unsupported thumbnail PlanarConfiguration"},
        {"two strips", entry(tags::StripOffsets, LONG, 2, 0),
         "Vav input: only one-strip thumbnails are supported"},
        {"a byte short", entry(tags::StripByteCounts, LONG, 1, 4 * 3 * 3 - 1),
         "Vav input: bad thumbnail raster size"},
        // 0x55555556 x 1 x 3 is 2 in 32 bits.
        {"wrapping size",
         [](std::string& b) {
             // The product wraps to 2, so a matching strip count of 2 can be refused only by an
             // overflow check.
             patch_entry(b, 8, tags::ImageWidth, 4, 1, 0x55555556);
             patch_entry(b, 8, tags::ImageLength, 4, 1, 1);
             patch_entry(b, 8, tags::StripByteCounts, 4, 1, 2);
         },
         "Vav input: bad thumbnail raster size"},
        {"no pixels",
         [](std::string& b) {
             // A zero width with a matching zero byte count is still refused.
             patch_entry(b, 8, tags::ImageWidth, 4, 1, 0);
             patch_entry(b, 8, tags::StripByteCounts, 4, 1, 0);
         },
         "Vav input: bad thumbnail raster size"},
        {"strip past the end", entry(tags::StripOffsets, LONG, 1, 0x7FFFFFF0),
         "Vav input: error reading file data"},
        {"no width", [](std::string& b) { b[8 + 2 + 12 * 1 + 1] = char(0x01); },
         "Tag 256 is not found"},
    };
    Sample s;
    const std::string bytes = s.write();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case edits its own copy of the unedited bytes.
        std::string edited = bytes;
        c.edit(edited);
        EXPECT_EQ(open_error(edited), c.error);
    }
}

// A level IFD built by hand: size tags and block tags of the given kinds,
// without a strip of its own.
_ifd* level_ifd(unsigned width, unsigned height, _tagbase* offsets, _tagbase* counts,
                unsigned crc) {
    // Takes the given tags into the IFD, so any tag type can be offered for offsets and counts.
    // The IFD gets no StripOffsets.
    auto* ifd = new _ifd;
    auto add_uint = [&](unsigned id, std::vector<unsigned> values) {
        auto* t = new vov::io::tiff::_tag_uint(id, _tagbase::LONG);
        ifd->_add(t);
        t->get_unsigned() = std::move(values);
    };
    add_uint(tags::ImageWidth, {width});
    add_uint(tags::ImageLength, {height});
    ifd->_add(offsets);
    ifd->_add(counts);
    add_uint(tags::VavLevelCRC, {crc});
    return ifd;
}

_tagbase* uint_tag(unsigned id, std::vector<unsigned> values) {
    auto* t = new vov::io::tiff::_tag_uint(id, _tagbase::LONG);
    t->get_unsigned() = std::move(values);
    return t;
}

// Deletes each IFD past `keep` before popping it, since the list holds raw pointers.
void drop_from(_ifdlist& list, std::size_t keep) {
    while (list.size() > keep) {
        delete list.back();
        list.pop_back();
    }
}

TEST(VavLayout, HostileListsAndBlocksFailWithTheLibrarysErrors) {
    using Edit = std::function<void(_ifdlist&)>;
    struct Case {
        const char* name;
        Edit edit;
        const char* open;    // the error of opening
        const char* blocks;  // the error of reading the blocks, when it opens
    };
    const Case kCases[] = {
        {"metalayer alone", [](_ifdlist& l) { drop_from(l, 1); }, "Vav input: incomplete IFD list",
         ""},
        {"empty list", [](_ifdlist& l) { drop_from(l, 0); }, "Vav input: incomplete IFD list", ""},
        {"level without a strip",
         [](_ifdlist& l) {
             // Empty offsets give a level with no strip.
             l.push_back(level_ifd(8, 8, uint_tag(tags::VavLevelOffsets, {}),
                                   uint_tag(tags::VavLevelByteCounts, {}), 0));
         },
         "", "Vav input: data block without a strip"},
        {"offsets and counts disagree",
         [](_ifdlist& l) {
             l.push_back(level_ifd(8, 8, uint_tag(tags::VavLevelOffsets, {8, 8}),
                                   uint_tag(tags::VavLevelByteCounts, {0}), 0));
         },
         "", "StripOffsets and StripByteCount length mismatch"},
        {"huge byte count",
         [](_ifdlist& l) {
             l.push_back(level_ifd(8, 8, uint_tag(tags::VavLevelOffsets, {8}),
                                   uint_tag(tags::VavLevelByteCounts, {0xFFFFFFF0u}), 0));
         },
         "", "Can't read data"},
        {"block past the end",
         [](_ifdlist& l) {
             l.push_back(level_ifd(8, 8, uint_tag(tags::VavLevelOffsets, {0xFFFFFF00u}),
                                   uint_tag(tags::VavLevelByteCounts, {16}), 0));
         },
         "", "Can't read data"},
        {"text offsets",
         [](_ifdlist& l) {
             auto* text = new vov::io::tiff::_tag_string(tags::VavLevelOffsets, _tagbase::ASCII);
             text->get_string().push_back("8");
             l.push_back(level_ifd(8, 8, text, uint_tag(tags::VavLevelByteCounts, {0}), 0));
         },
         "", "Vav input: bad offset tag"},
        {"signed counts",
         [](_ifdlist& l) {
             auto* counts = new vov::io::tiff::_tag_int(tags::VavLevelByteCounts, _tagbase::SLONG);
             counts->get_signed().push_back(0);
             l.push_back(level_ifd(8, 8, uint_tag(tags::VavLevelOffsets, {8}), counts, 0));
         },
         "", "Vav input: bad length tag"},
        {"level of 2^32 pixels",
         [](_ifdlist& l) {
             // 65536 x 65536 is 2^32 pixels, which does not fit in 32 bits, so opening refuses it.
             l.push_back(level_ifd(65536, 65536, uint_tag(tags::VavLevelOffsets, {8}),
                                   uint_tag(tags::VavLevelByteCounts, {0}), 0));
         },
         "Vav input: image size out of range", ""},
        {"negative image width",
         [](_ifdlist& l) {
             // 0x80000000 is negative once read as a signed int.
             static_cast<vov::io::tiff::_tag_uint&>((*l[0])[tags::ImageWidth]).get_unsigned() = {
                 0x80000000u};
         },
         "Vav input: image size out of range", ""},
        {"scalar without a value",
         [](_ifdlist& l) {
             static_cast<vov::io::tiff::_tag_double&>((*l[1])[tags::VavBrightnessMultiplier])
                 .get_double()
                 .clear();
         },
         "Vav input: tag without a value", ""},
        {"scalar of the wrong type",
         [](_ifdlist& l) { l[1]->_add(uint_tag(tags::VavChromaticMultiplier, {100})); },
         "Tag is not of float type", ""},
        {"no miniature size", [](_ifdlist& l) { remove_tag(*l[1], tags::ImageLength); },
         "Tag 257 is not found", ""},
        {"no CRC", [](_ifdlist& l) { remove_tag(*l[2], tags::VavLevelCRC); }, "",
         "Tag 38020 is not found"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Sample s;
        const std::string bytes = s.write(true, c.edit);
        EXPECT_EQ(open_error(bytes), c.open);
        // The block error is checked only when opening succeeded.
        if (!*c.open) {
            EXPECT_EQ(blocks_error(bytes), c.blocks);
        }
    }
}

std::uint32_t be32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | std::uint8_t(b[at + std::size_t(k)]);
    return v;
}

void put_be32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = char(v >> (24 - 8 * k));
}

TEST(VavLayout, AnIfdListThatComesBackOnItselfIsRefused) {
    Sample s;
    s.data = sample_data(0);
    std::string bytes = s.write();
    std::istringstream in(bytes);
    // The top IFD's IFDOffset gives the metalayer's position.
    const std::uint32_t metalayer = _vav_tifffile(in).get().front()->find_uint(tags::IFDOffset);
    // metalayer (6 entries) -> background (14 entries) -> back to the metalayer.
    const std::uint32_t background = be32(bytes, metalayer + 2 + 12 * 6);
    ASSERT_EQ(be32(bytes, background + 2 + 12 * 14), 0u);
    put_be32(bytes, background + 2 + 12 * 14, metalayer);
    EXPECT_EQ(open_error(bytes), "Malformed TIFF file (IFD loop or overlapping IFDs)");

    // IFDOffset pointing at IFD 0 itself: an IFD the file has already read.
    std::string self = s.write();
    // An IFDOffset of 8 points back at the thumbnail IFD, which has already been read.
    patch_entry(self, 8, tags::IFDOffset, 4, 1, 8);
    EXPECT_EQ(open_error(self), "Malformed TIFF file (IFD loop or overlapping IFDs)");
}

TEST(VavLayout, BlocksMayNotClaimTheSameBytesOverAndOver) {
    // Many levels that all name the 198 bytes of IFD 0 as their block: each
    // is inside the stream, together they are far more than it holds.
    const std::uint32_t ifd0_size = 2 + 16 * 12 + 4;
    // The first write, with CRC 0, only yields IFD 0's bytes. The second uses their true CRC, and
    // the ASSERT confirms IFD 0 did not move.
    auto write = [&](std::uint32_t crc) {
        Sample s;
        s.data = sample_data(0);
        return s.write(true, [&](_ifdlist& l) {
            for (int k = 0; k < 400; ++k)
                l.push_back(level_ifd(1, 1, uint_tag(tags::VavLevelOffsets, {8}),
                                      uint_tag(tags::VavLevelByteCounts, {ifd0_size}), crc));
        });
    };
    const std::string first = write(0);
    const std::string ifd0 = first.substr(8, ifd0_size);
    const std::string bytes =
        write(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(ifd0.data()), ifd0_size)));
    ASSERT_EQ(bytes.substr(8, ifd0_size), ifd0);
    // 400 x 198 = 79200 bytes claimed is more than the file holds. Each block is in range and its
    // CRC matches, so only the overlap check can refuse them.
    ASSERT_LT(bytes.size(), 400u * ifd0_size);
    EXPECT_EQ(open_error(bytes), "");
    EXPECT_EQ(blocks_error(bytes), "Vav input: data blocks overlap");
}

TEST(VavLayout, EveryTruncationFailsCleanly) {
    Sample s;
    const std::string bytes = s.write();
    // Tries every prefix, from the empty one up to one byte short.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        const std::string cut = bytes.substr(0, n);
        // Nothing but the library's errors; never a crash or a read past the end.
        const std::string error = blocks_error(cut);
        EXPECT_NE(error, "");
    }
}

TEST(VavLayout, ReadingTheBlocksReportsTheBackgroundThenEachLevel) {
    Sample s;
    s.data = sample_data(3);
    std::istringstream in(s.write());
    _vav_tifffile file(in);
    vov_test::RecordingController ctl;
    _compressed_data back;
    file.read_blocks(back, ctl);
    // d = 1 / (n - 1) = 1/4 for five IFDs.
    const std::vector<float> expected = {1.0f / 12, 2.0f / 12, 3.0f / 12, 0.5f, 0.75f, 1.0f};
    ASSERT_EQ(ctl.reports.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(ctl.reports[k], expected[k], 1e-6);
}

TEST(VavLayout, AnEmptyThumbnailIsRefusedBeforeAnythingIsBuilt) {
    Sample s;
    vov::image::_bitmap_image_uint8 empty(
        new vov::image::_bitmap_image_meta(0, 3, vov::color::_colorspace_sRGB::create(true)));
    try {
        // The constructor checks the thumbnail's size first, so a zero width throws before any IFD
        // is built.
        _ovrxfile file(s.data, empty, s.meta);
        ADD_FAILURE() << "built";
    } catch (const vov::_brxerror_logic& e) {
        EXPECT_STREQ(e.what(), "Assertion '( _width > 0 ) && ( _height > 0 )'");
        // rfind at position 0 checks that `where()` starts with the given prefix.
        EXPECT_EQ(std::string(e.where()).rfind("zuzivu/vivirovar/io/Vav_output, ", 0), 0u);
    }
}

}  // namespace
