// Writes the starting corpora of the fuzz targets, one folder each:
//
//   vov_fuzz_seeds <folder>
//
// fills <folder>/<target>/ for every target: colorspace_meta_fuzz and
// meta_xml_fuzz (metadata documents with every kind of colour-space block
// and tag, ICC profiles taken from the machine), colorspace_block_fuzz,
// icc_profile_fuzz and icc_transform_fuzz (those profiles, and "rgb24"
// thumbnail records), thumbnail_tag_fuzz (thumbnail object tags),
// mformat_fuzz (message patterns), base64_fuzz and charconv_fuzz (texts),
// cmss_tables_fuzz (look-up tables and curves in its record form),
// tiff_reader_fuzz and tiff_input_fuzz (multi-page files, sub-IFDs, EXIF
// and GPS directories in both byte orders), exif_read_fuzz, jpeg_input_fuzz
// and exif_thumbnail_fuzz (EXIF blocks, in JPEG files for the latter two,
// EXIF thumbnails, progressive files of many scans), radiance_input_fuzz
// (flat and run-length pictures), bmp_input_fuzz (24-bit and 32-bit
// bitmaps), openexr_input_fuzz (scanline and tiled files of several
// compressions, with a preview), ciff_read_fuzz (CRW containers with nested
// heaps), raw_input_fuzz (synthetic DNG files, those CRW containers and a
// raw file found to crash LibRaw), raw_decoder_result_fuzz (what the camera
// raw decoder program writes for such DNG files, run here),
// internal_image_dump_fuzz (dumps), svrx_decoder_fuzz, vav_layout_fuzz and
// ivrx_decoder_fuzz (Vav files and legacy codec data), transform_params_fuzz
// (every transformation with its declared parameters),
// plugin_tokens_fuzz and plugin_host_numbers_fuzz (the plug-in's token
// lists and field texts) and, through editor_seeds.cpp, the editor's
// recipes, operation texts, presets files and update answers. The TIFF,
// EXIF, JPEG, Radiance, OpenEXR and recipe corpora also hold files that
// declare far more than they hold or ask for more than any dialog gives:
// ASCII fields sharing one block of NULs, huge counts and sizes without
// data, thumbnails of 16384 x 16384 pixels, hundreds of scans, radii of
// 10^14 percent. Everything is built here, so no binary seed is kept in the
// tree, except the files the fuzzers found that the tests keep.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfPreviewImage.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfStdIO.h>
#include <OpenEXR/ImfTiledRgbaFile.h>

#include "../tests/support/ciff_builder.h"
#include "../tests/support/crafted_files.h"
#include "../tests/support/debian_profiles.h"
#include "../tests/support/found_files.h"
#include "../tests/support/ivrx_encoder.h"
#include "../tests/support/synthetic_dng.h"
#include "seed_files.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/config_params.h"
#include "vivirovar/history_op.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/internal_image_dump.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/io/raw_decoder_process.h"
#include "vivirovar/meta/meta_adapter_binary.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_history.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_object.h"
#include "vivirovar/meta/meta_adapter_rational.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/transform/init.h"
#include "vivirovar/transformbase/transform_driver.h"
#include "vivirovar/utils/base64.h"

namespace fs = std::filesystem;

namespace {

using namespace vov;

using vov_fuzz::write_seed;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Profiles already on the machine, of every model the readers know: matrix
// and TRC, grey, Lab, CMYK tables, version 2 and 4.
const std::string kProfiles[] = {
    vov_test::debian_profile("sRGB.icc"),
    vov_test::debian_profile("Gray.icc"),
    vov_test::debian_profile("ITULab.icc"),
    vov_test::debian_profile("colord/ProPhotoRGB.icc"),
    vov_test::debian_profile("ghostscript/default_cmyk.icc"),
    vov_test::debian_profile("ghostscript/default_gray.icc"),
    vov_test::debian_profile("ghostscript/lab.icc"),
    vov_test::debian_profile("ghostscript/esrgb.icc"),
};

// A small 8-bit sRGB bitmap with a gradient.
std::unique_ptr<image::_bitmap_image_uint8> thumbnail(int width, int height) {
    auto* meta =
        new image::_bitmap_image_meta(width, height, color::_colorspace_sRGB::create(true));
    std::unique_ptr<image::_bitmap_image_uint8> img(new image::_bitmap_image_uint8(meta));
    auto& raster = img->get_raster();
    for (std::int64_t i = 0; i < std::int64_t(raster.size()); ++i)
        raster.data()[i] = static_cast<unsigned char>(i * 37 + i / 3);
    return img;
}

// A metadata document whose "External Colorspace" block describes the space.
std::string meta_document(color::_colorspace* cs, float highlight, bool with_thumbnail) {
    cs->set_highlight(highlight);
    image::_bitmap_image_meta meta(64, 48, cs);
    auto block = meta.get_colorspace().to_meta();
    if (highlight != 0.0f)
        block.put_tag("Highlight", image::_meta_tag_write_float::create_tag(highlight));
    meta.get_format_blocks()["External Colorspace"] = block;
    if (with_thumbnail)
        meta.put_tag(image::VOV_META_THUMBNAIL,
                     image::_meta_tag_write_object::create_tag(*thumbnail(4, 3)));
    std::ostringstream out;
    meta.serialize(out);
    return out.str();
}

void colorspace_meta_seeds(const fs::path& folder) {
    int n = 0;
    auto put = [&](color::_colorspace* cs, float highlight, bool thumb) {
        write_seed(folder / ("seed" + std::to_string(n++) + ".xml"),
                   meta_document(cs, highlight, thumb));
    };
    put(color::_colorspace_Vav::create(), 0.0f, false);
    put(color::_colorspace_sRGB::create(true), 0.0f, true);
    put(color::_colorspace_sRGB::create(false), 1.5f, false);
    put(color::_colorspace_XYZ::create(), -2.0f, false);
    put(color::_colorspace_RGB::create(0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f),
        0.0f, false);
    put(color::_colorspace_RGB::create(0.7347f, 0.2653f, 0.1596f, 0.8404f, 0.0366f, 0.0001f,
                                       0.3457f, 0.3585f),
        0.25f, true);
    for (const std::string& path : kProfiles) {
        if (!fs::exists(path)) continue;
        put(color::_colorspace_ICC::create(read_file(path)), 0.0f, false);
    }
}

void thumbnail_tag_seeds(const fs::path& folder) {
    const int sizes[][2] = {{0, 0}, {1, 1}, {4, 3}, {16, 9}, {1, 40}};
    int n = 0;
    for (const auto& s : sizes) {
        const image::_meta_tag tag =
            image::_meta_tag_write_object::create_tag(*thumbnail(s[0], s[1]));
        write_seed(folder / ("seed" + std::to_string(n++)), tag.type() + "\n" + tag.data());
    }
}

// Patterns in the forms translations use: quotes, doubled quotes, quoted
// braces, repeated and reordered placeholders.
const char* const kPatterns[] = {
    "Can''t open file ''{0}''",
    "Can''t rename file ''{0}'' to ''{1}''",
    "{1} before {0}",
    "'{0}' is literal, {0} is not",
    "{0}{0}{1}{2}{10}",
    "Template error at '{'",
    "Non-existent meta tag ''{0}'' requested",
    "Unsupported external colorspace {0}",
    "Ne peut pas ouvrir le fichier \xc2\xab{0}\xc2\xbb",
    "'''{0}'''",
    "{18446744073709551615}",
};

void mformat_seeds(const fs::path& folder) {
    int n = 0;
    for (const char* p : kPatterns) write_seed(folder / ("seed" + std::to_string(n++)), p);
}

// Token lists for plugin_tokens_fuzz: a mode byte (bit 0 the schema with
// every parameter type, bit 1 a whole-list parse, the rest a start
// position), then the tokens one a line.
struct _token_seed {
    char mode;
    const char* tokens;
};

const _token_seed kTokenLists[] = {
    {2, "output\nfile\n/tmp/a.vav\nformat\nvav\nvav\nprecision\n0.2\nendvav\nendoutput"},
    {2, "output\nfile\n/tmp/a.vav\noriginal\nYes\nendconfiguration"},
    {0, "output\nformat\nauto\nvav\nprecision\n1e-2"},
    {3, "n\n 12 \nflag\nYes\nitem\nx\n1.5\nleaf\ns\ntext\nendleaf\nenditem\nitem\nn\n+5\na"},
    {3, "b\nitem\nleaf\nleaf\nendb"},
    {5, "item\nitem\nitem\nx\n0.5\na\nb"},
};

void plugin_tokens_seeds(const fs::path& folder) {
    int n = 0;
    for (const _token_seed& seed : kTokenLists)
        write_seed(folder / ("seed" + std::to_string(n++)),
                   std::string(1, seed.mode) + seed.tokens);
}

// A TIFF file built entry by entry, in either byte order.
class TiffBuilder {
public:
    struct Entry {
        std::uint16_t tag;
        std::uint16_t type;  // 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 7 UNDEFINED, 13 IFD
        std::uint32_t count;
        std::string value;        // the value bytes, already in the file's order
        int points_to_ifd = -1;   // a LONG/IFD entry holding the offset of this IFD
        int points_to_blob = -1;  // a LONG entry holding the offset of this blob
    };

    explicit TiffBuilder(bool big_endian) : big_(big_endian) {}

    std::string u16(std::uint16_t v) const {
        return big_ ? std::string{char(v >> 8), char(v)} : std::string{char(v), char(v >> 8)};
    }
    std::string u32(std::uint32_t v) const {
        return big_ ? u16(std::uint16_t(v >> 16)) + u16(std::uint16_t(v))
                    : u16(std::uint16_t(v)) + u16(std::uint16_t(v >> 16));
    }
    std::string shorts(std::initializer_list<std::uint16_t> vs) const {
        std::string s;
        for (auto v : vs) s += u16(v);
        return s;
    }

    // Adds an IFD; `chained` ones form the main list in the order added.
    int add_ifd(std::vector<Entry> entries, bool chained) {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
        ifds_.push_back({std::move(entries), chained});
        return int(ifds_.size()) - 1;
    }
    int add_blob(std::string bytes) {
        blobs_.push_back(std::move(bytes));
        return int(blobs_.size()) - 1;
    }

    // An 8-bit RGB image in one strip.
    int add_rgb_page(int width, int height, std::vector<Entry> extra, bool chained) {
        std::string pixels(std::size_t(width) * height * 3, '\0');
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = char(i * 13 + i / 7);
        const int strip = add_blob(pixels);
        std::vector<Entry> e = {
            {256, 4, 1, u32(std::uint32_t(width))},
            {257, 4, 1, u32(std::uint32_t(height))},
            {258, 3, 3, shorts({8, 8, 8})},
            {259, 3, 1, shorts({1}) + shorts({0})},
            {262, 3, 1, shorts({2}) + shorts({0})},
            {273, 4, 1, "", -1, strip},
            {277, 3, 1, shorts({3}) + shorts({0})},
            {278, 4, 1, u32(std::uint32_t(height))},
            {279, 4, 1, u32(std::uint32_t(pixels.size()))},
        };
        e.insert(e.end(), extra.begin(), extra.end());
        return add_ifd(std::move(e), chained);
    }

    std::string build() const {
        // Layout: header, blobs, then every IFD with its long values.
        std::vector<std::uint32_t> blob_at, ifd_at;
        std::uint32_t pos = 8;
        for (const auto& b : blobs_) {
            blob_at.push_back(pos);
            pos += std::uint32_t((b.size() + 1) & ~std::size_t(1));
        }
        for (const auto& ifd : ifds_) {
            ifd_at.push_back(pos);
            pos += std::uint32_t(2 + 12 * ifd.entries.size() + 4);
            for (const auto& e : ifd.entries)
                if (e.value.size() > 4)
                    pos += std::uint32_t((e.value.size() + 1) & ~std::size_t(1));
        }
        std::string out = big_ ? "MM" : "II";
        out += u16(42);
        std::uint32_t first = 0;
        for (std::size_t i = 0; i < ifds_.size() && !first; ++i)
            if (ifds_[i].chained) first = ifd_at[i];
        out += u32(first);
        for (const auto& b : blobs_) {
            out += b;
            if (b.size() % 2) out += '\0';
        }
        for (std::size_t i = 0; i < ifds_.size(); ++i) {
            const auto& ifd = ifds_[i];
            std::uint32_t values = ifd_at[i] + std::uint32_t(2 + 12 * ifd.entries.size() + 4);
            std::string tail;
            out += u16(std::uint16_t(ifd.entries.size()));
            for (const auto& e : ifd.entries) {
                out += u16(e.tag) + u16(e.type) + u32(e.count);
                if (e.points_to_ifd >= 0) {
                    out += u32(ifd_at[std::size_t(e.points_to_ifd)]);
                } else if (e.points_to_blob >= 0) {
                    out += u32(blob_at[std::size_t(e.points_to_blob)]);
                } else if (e.value.size() <= 4) {
                    out += e.value + std::string(4 - e.value.size(), '\0');
                } else {
                    out += u32(values);
                    tail += e.value;
                    if (e.value.size() % 2) tail += '\0';
                    values += std::uint32_t((e.value.size() + 1) & ~std::size_t(1));
                }
            }
            std::uint32_t next = 0;
            if (ifd.chained)
                for (std::size_t j = i + 1; j < ifds_.size() && !next; ++j)
                    if (ifds_[j].chained) next = ifd_at[j];
            out += u32(next) + tail;
        }
        return out;
    }

private:
    struct Ifd {
        std::vector<Entry> entries;
        bool chained;
    };
    bool big_;
    std::vector<Ifd> ifds_;
    std::vector<std::string> blobs_;
};

std::string ascii(const std::string& s) { return s + '\0'; }

// Pages, a sub-IFD with a reduced image, an EXIF directory with a maker
// note and a GPS directory.
std::string tiff_with_exif(bool big_endian, int pages, int size) {
    TiffBuilder t(big_endian);
    const int exif = t.add_ifd(
        {
            {33434, 5, 1, t.u32(1) + t.u32(250)},                   // ExposureTime
            {33437, 5, 1, t.u32(28) + t.u32(10)},                   // FNumber
            {34855, 3, 1, t.shorts({400}) + t.shorts({0})},         // ISO
            {36867, 2, 20, ascii("2024:05:17 18:04:55")},           // DateTimeOriginal
            {37386, 5, 1, t.u32(350) + t.u32(10)},                  // FocalLength
            {37500, 7, 64, std::string(64, '\x5a')},                // MakerNote
            {37510, 7, 16, std::string("ASCII\0\0\0evening", 16)},  // UserComment
        },
        false);
    const int gps = t.add_ifd(
        {
            {0, 1, 4, std::string("\x02\x03\x00\x00", 4)},
            {1, 2, 2, ascii("N")},
            {2, 5, 3, t.u32(48) + t.u32(1) + t.u32(51) + t.u32(1) + t.u32(2400) + t.u32(100)},
        },
        false);
    const int reduced = t.add_rgb_page(4, 4, {{254, 4, 1, t.u32(1)}}, false);
    for (int p = 0; p < pages; ++p) {
        std::vector<TiffBuilder::Entry> extra = {
            {271, 2, 6, ascii("Maker")},
            {305, 2, 9, ascii("vov seed")},
        };
        if (p == 0) {
            extra.push_back({330, 4, 1, "", reduced});
            extra.push_back({34665, 4, 1, "", exif});
            extra.push_back({34853, 4, 1, "", gps});
        }
        t.add_rgb_page(size, size, extra, true);
    }
    return t.build();
}

// A directory of fields whose counts claim gigabytes: an ASCII text, ISO
// speeds and an EXIF pointer to a directory of the same.
std::string huge_counts() {
    using namespace vov_test::crafted;
    const std::uint32_t values = tail_at(3);
    return tiff({{270, 2, 0xFFFFFFFFu, "", values}, {34665, 4, 1, u32(8)}, {34855, 3, 0x40000000u, "", values}},
                std::string(16, 'x'));
}

void tiff_seeds(const fs::path& folder) {
    write_seed(folder / "exif_le.tif", tiff_with_exif(false, 1, 8));
    write_seed(folder / "exif_be.tif", tiff_with_exif(true, 1, 8));
    write_seed(folder / "pages_le.tif", tiff_with_exif(false, 4, 24));
    write_seed(folder / "pages_be.tif", tiff_with_exif(true, 3, 40));
    write_seed(folder / "large_pages.tif", tiff_with_exif(false, 6, 64));
    write_seed(folder / "shared_ascii.tif", vov_test::crafted::tiff_ascii_fields(64, 2048, true));
    write_seed(folder / "huge_samples.tif", vov_test::crafted::tiff_samples(0xFFFFFFFFu));
    write_seed(folder / "huge_counts.tif", huge_counts());
}

// EXIF blocks whose fields share one block of NULs or claim gigabytes.
void exif_seeds(const fs::path& folder) {
    write_seed(folder / "shared_ascii.exif", vov_test::crafted::exif_shared_ascii(64, 2048));
    write_seed(folder / "huge_counts.exif", huge_counts());
}

// JPEG thumbnails: baseline and progressive, one of more scans than a file
// may have, and one whose header declares 16384 x 16384 pixels in a few
// hundred bytes.
void exif_thumbnail_seeds(const fs::path& folder) {
    using namespace vov_test::crafted;
    write_seed(folder / "baseline.jpg", jpeg_with_exif(""));
    write_seed(folder / "progressive.jpg", jpeg_scans(40, 30, 24));
    write_seed(folder / "many_scans.jpg", jpeg_scans(64, 48, 704));
    write_seed(folder / "many_scans_arithmetic.jpg", jpeg_scans(64, 48, 704, true));
    write_seed(folder / "declared_16384.jpg", jpeg_declaring(jpeg_scans(16, 16, 1, true), 16384, 16384));
}

// The same EXIF blocks in small JPEG files, and the thumbnails in EXIF
// data; progressive files of many scans.
void jpeg_seeds(const fs::path& folder) {
    using namespace vov_test::crafted;
    write_seed(folder / "shared_ascii.jpg", jpeg_with_exif(exif_shared_ascii(64, 2048)));
    write_seed(folder / "huge_counts.jpg", jpeg_with_exif(huge_counts()));
    write_seed(folder / "scans_704.jpg", jpeg_scans(128, 96, 704));
    write_seed(folder / "scans_704_arithmetic.jpg", jpeg_scans(512, 384, 704, true));
    write_seed(folder / "thumbnail.jpg", jpeg_with_exif(exif_with_thumbnail(jpeg_scans(40, 30, 12))));
    write_seed(folder / "thumbnail_16384.jpg",
               jpeg_with_exif(exif_with_thumbnail(jpeg_declaring(jpeg_scans(16, 16, 1, true), 16384, 16384))));
    write_seed(folder / "thumbnail_scans_704.jpg",
               jpeg_with_exif(exif_with_thumbnail(jpeg_scans(1024, 768, 704, true))));
}

// Radiance pictures: flat, per-component run-length and old repeat codes.
void radiance_seeds(const fs::path& folder) {
    const std::string head = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=1.0\n\n";
    std::string flat = head + "-Y 4 +X 4\n";
    for (int k = 0; k < 16; ++k) flat += std::string{char(k * 9), char(k * 5), char(k * 3), char(120 + k % 9)};
    write_seed(folder / "flat.hdr", flat);
    std::string rle = head + "+Y 2 +X 16\n";
    for (int y = 0; y < 2; ++y) {
        rle += std::string{2, 2, 0, 16};
        for (int c = 0; c < 4; ++c) rle += std::string{char(128 + 8), char(40 + c), 8} + std::string(8, char(y + c));
    }
    write_seed(folder / "rle.hdr", rle);
    write_seed(folder / "repeat.pic", "#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 -X 8\n" +
                                          std::string{10, 20, 30, char(130), 1, 1, 1, 7});
    write_seed(folder / "huge_line.hdr", vov_test::crafted::radiance_without_data(1, 268435456));
    write_seed(folder / "huge_square.hdr", vov_test::crafted::radiance_without_data(16384, 16384));
}

// 24-bit and 32-bit bitmaps of a few pixels.
void bmp_seeds(const fs::path& folder) {
    auto le = [](std::string& s, unsigned v, int n) {
        for (int b = 0; b < n; ++b) s += char((v >> (8 * b)) & 0xFF);
    };
    for (int bits : {24, 32}) {
        const int w = 3, h = 2, row = (w * bits / 8 + 3) & ~3;
        std::string f = "BM";
        le(f, unsigned(54 + row * h), 4);
        le(f, 0, 4);
        le(f, 54, 4);
        for (unsigned v : {40u, unsigned(w), unsigned(h)}) le(f, v, 4);
        le(f, 1, 2);
        le(f, unsigned(bits), 2);
        for (unsigned v : {0u, unsigned(row * h), 2835u, 2835u, 0u, 0u}) le(f, v, 4);
        for (int k = 0; k < row * h; ++k) f += char(k * 11);
        write_seed(folder / ("rgb" + std::to_string(bits) + ".bmp"), f);
    }
}

// OpenEXR files written with OpenEXR's RGBA interface.
void openexr_seeds(const fs::path& folder) {
    const int w = 24, h = 16;
    std::vector<Imf::Rgba> px(std::size_t(w) * h);
    for (int k = 0; k < w * h; ++k) px[std::size_t(k)] = Imf::Rgba(half(k * 0.01f), half(1.f - k * 0.002f), half(0.5f), 1.f);
    const struct {
        const char* name;
        Imf::Compression compression;
        bool tiled;
    } kinds[] = {{"none.exr", Imf::NO_COMPRESSION, false}, {"zip.exr", Imf::ZIP_COMPRESSION, false},
                 {"piz.exr", Imf::PIZ_COMPRESSION, false},  {"b44.exr", Imf::B44_COMPRESSION, false},
                 {"rle_tiled.exr", Imf::RLE_COMPRESSION, true}, {"pxr24_tiled.exr", Imf::PXR24_COMPRESSION, true}};
    for (const auto& k : kinds) {
        Imf::StdOSStream os;
        Imf::Header header(w, h);
        header.compression() = k.compression;
        std::vector<Imf::PreviewRgba> preview(6 * 4, Imf::PreviewRgba(1, 2, 3, 255));
        header.setPreviewImage(Imf::PreviewImage(6, 4, preview.data()));
        if (k.tiled) {
            Imf::TiledRgbaOutputFile file(os, header, Imf::WRITE_RGBA, 8, 8, Imf::ONE_LEVEL);
            file.setFrameBuffer(px.data(), 1, w);
            file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
        } else {
            Imf::RgbaOutputFile file(os, header, Imf::WRITE_RGBA, 0);
            file.setFrameBuffer(px.data(), 1, w);
            file.writePixels(h);
        }
        write_seed(folder / k.name, os.str());
    }
    write_seed(folder / "huge_window.exr", vov_test::crafted::openexr_without_chunks(16384, 16384));
}

// CRW containers in both byte orders, with nested heaps.
void ciff_seeds(const fs::path& folder) {
    using namespace vov_test::ciff;
    for (bool big : {false, true}) {
        std::vector<std::uint16_t> shot(23, 0x40);
        std::vector<std::uint16_t> settings(17, 17);
        const std::string camera = heap({record(0x080A, ascii("Acme") + ascii("Box")),
                                         record(0x0810, ascii("Kim"))}, big);
        const std::string exif = heap({record(0x102A, words(shot, big)),
                                       record(0x102D, words(settings, big))}, big);
        const std::string props = heap({record(0x0805, ascii("seed")), inline_record(0x1804, le(7, 4, big)),
                                        record(0x180E, le(99, 12, big)), record(0x1810, std::string(28, 1)),
                                        record(0x2807, camera), record(0x300B, exif)}, big);
        write_seed(folder / (big ? "crw_be.crw" : "crw_le.crw"),
                   container("CCDR", heap({record(0x300A, props)}, big), big));
        write_seed(folder / (big ? "tifp_be.crw" : "tifp_le.crw"), container("TIFP", props, big));
    }
}

// DNG files of a few sizes and levels, and the CRW containers.
void raw_seeds(const fs::path& folder) {
    vov_test::_dng_shot small;
    small.width = 8;
    small.height = 6;
    vov_test::_dng_shot bright;
    bright.exposure = 1.0 / 15;
    bright.black = 64;
    bright.white = 16383;
    write_seed(folder / "small.dng", vov_test::synthetic_dng(small));
    write_seed(folder / "default.dng", vov_test::synthetic_dng({}));
    write_seed(folder / "bright.dng", vov_test::synthetic_dng(bright));
    ciff_seeds(folder);
    const fs::path crashing = vov_test::found::raw_model_name_overflow();
    fs::copy_file(crashing, folder / crashing.filename(), fs::copy_options::overwrite_existing);
}

// The result files the camera raw decoder program writes for synthetic DNG
// files (a small one, the default one, one turned and with a 16-bit
// thumbnail), each after the byte that chooses the reading: the probe, the
// metadata, the picture on the standard path, the picture on the camera-RGB
// path.
void raw_decoder_result_seeds(const fs::path& folder) {
    using namespace vov::io::raw_input;
    vov_test::_dng_shot small;
    small.width = 8;
    small.height = 6;
    vov_test::_dng_shot turned;
    turned.orientation = 6;
    turned.thumb_bits = 16;
    const struct {
        const char* name;
        std::string dng;
    } kFiles[] = {{"small", vov_test::synthetic_dng(small)},
                  {"default", vov_test::synthetic_dng({})},
                  {"turned", vov_test::synthetic_dng(turned)}};
    const struct {
        const char* name;
        char choice;
        std::vector<std::string> args;
    } kReadings[] = {{"probe", 4, {DECODER_PROBE}},
                     {"meta", 0, {DECODER_META, "0"}},
                     {"image", 1, {DECODER_IMAGE, "0", "0", "1"}},
                     {"camera_rgb", 3, {DECODER_IMAGE, "0", "0", "0"}}};
    for (const auto& file : kFiles)
        for (const auto& reading : kReadings) {
            std::istringstream in(file.dng);
            const _decoder_input input(in);
            const _decoder_output out = run_decoder(decoder_program(), reading.args, input, nullptr);
            std::string bytes(1 + std::size_t(out.size()), reading.choice);
            out.read(0, out.size(), bytes.data() + 1);
            write_seed(folder / (std::string(file.name) + "_" + reading.name + ".result"), bytes);
        }
}

// ---- texts --------------------------------------------------------------

void base64_seeds(const fs::path& folder) {
    namespace base64 = vov::utils::base64;
    const std::string kTexts[] = {
        base64::encode(""), base64::encode("f"), base64::encode("fo"), base64::encode("foo"),
        base64::encode(std::string("\0\xFF\x80 binary\n", 12)), "QUJD\n", "QU=J", "====", "Zm9v!mFy",
    };
    int n = 0;
    for (const std::string& text : kTexts) write_seed(folder / ("seed" + std::to_string(n++)), text);
}

void charconv_seeds(const fs::path& folder) {
    const std::string kTexts[] = {
        "plain ASCII",
        "Z\xC3\xBCrich \xE2\x80\x93 \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x8C\x85",
        std::string("\x5A\x00\xFC\x00\x3D\xD8\x05\xDF", 8),  // UCS-2 with a surrogate pair
        "\xC3\x28 \xE0\x80\xAF \xED\xA0\x80 \xF4\x90\x80\x80",  // broken, overlong, surrogate, too large
        std::string("\x41\x00\x00\x00\xE9\x00\x00\x00\x00\x26\x00\x00", 12),  // wide characters
    };
    int n = 0;
    for (const std::string& text : kTexts) write_seed(folder / ("seed" + std::to_string(n++)), text);
}

// ---- colour management ----------------------------------------------------

std::string f32(float v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

// cmss_tables_fuzz's records: a first byte choosing curves (odd) or a table
// (even), the record, then a count of pixels and their values.
void cmss_tables_seeds(const fs::path& folder) {
    std::string pixels(1, char(5));
    for (int k = 0; k < 5 * 4; ++k) pixels += f32(float(k % 7) / 6.f);
    // A 3-in, 3-out table of 2 x 2 x 2 nodes, the identity cube.
    std::string lut = std::string{0, 3, 3} + std::string{2, 2, 2} + std::string(13, '\0') + std::string(1, '\0');
    for (int node = 0; node < 8; ++node)
        for (int out = 0; out < 3; ++out) lut += f32(float((node >> (2 - out)) & 1));
    write_seed(folder / "lut_identity", lut + pixels);
    // Curves: a power 2.2, an sRGB-like parametric curve and a table.
    std::string curves = std::string{1, 3};
    const auto parametric = [](char kind, std::initializer_list<float> v, int table) {
        std::string c(1, kind);
        for (float x : v) c += f32(x);
        c += char(table);
        for (int k = 0; k < table; ++k) c += f32(float(k * k) / float((table - 1) * (table - 1)));
        return c;
    };
    curves += parametric(0, {2.2f, 1.f, 0.f, 0.f, 1.f, 0.f, 0.f}, 0);
    curves += parametric(0, {2.4f, 0.947867f, 0.0521327f, 0.f, 0.0773994f, 0.f, 0.04045f}, 0);
    curves += parametric(1, {1.f, 1.f, 0.f, 0.f, 1.f, 0.f, 0.f}, 16);
    write_seed(folder / "curves", curves + pixels + std::string(1, '\1') + pixels);
}

// The machine's profiles; for icc_transform_fuzz also with the bytes that
// choose the intent and the part of the chain set.
void icc_seeds(const fs::path& folder, bool variants) {
    int n = 0;
    for (const std::string& path : kProfiles) {
        if (!fs::exists(path)) continue;
        const std::string profile = read_file(path);
        write_seed(folder / ("profile" + std::to_string(n++) + ".icc"), profile);
        if (!variants || profile.size() < 36) continue;
        for (int choice = 1; choice < 6; ++choice) {
            std::string v = profile;
            v[33] = char(choice);
            v[35] = char(choice % 5);
            write_seed(folder / ("profile" + std::to_string(n++) + ".icc"), v);
        }
    }
}

void colorspace_block_seeds(const fs::path& folder) {
    icc_seeds(folder, false);
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{4, 3}, std::pair{16, 9}})
        write_seed(folder / ("rgb24_" + std::to_string(w) + "x" + std::to_string(h)), thumbnail(w, h)->serial_data());
}

// ---- images and codecs ------------------------------------------------------

std::unique_ptr<image::_internal_image> internal_picture(int width, int height) {
    auto picture = std::make_unique<image::_internal_image>(new image::_internal_image_meta(width, height, 0.25f));
    for (int i = 0; i < width * height; ++i) {
        picture->channelb().data()[i] = 0.3f + float((i * 7) % 23) * 0.15f;
        picture->channele().data()[i] = float(i % 9 - 4) * 0.03f;
        picture->channelf().data()[i] = float(i % 5 - 2) * 0.04f;
    }
    return picture;
}

void internal_image_dump_seeds(const fs::path& folder) {
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{32, 24}}) {
        std::ostringstream out;
        image::dump_internal(out, *internal_picture(w, h));
        write_seed(folder / ("dump_" + std::to_string(w) + "x" + std::to_string(h) + ".bin"), out.str());
    }
}

// A Vav file of the picture, written by the output driver.
std::string vav_file(const image::_internal_image& picture, const wchar_t* precision) {
    cmss::_cmss cms(true);
    io::vav_output::_vav_output_factory factory;
    std::unique_ptr<io::_output_file_itf> file(factory.create_file(picture.get_meta(), false));
    configuration::_config_params params;
    params.set_string("precision", precision);
    file->set_parameters(params);
    std::ostringstream out;
    file->save(picture, out, cms, g_task_controller_dummy);
    return out.str();
}

// Vav files (the first byte odd: the rest is a file) of a few sizes and
// precisions, and for vav_layout_fuzz a few changes of its own built files.
void vav_seeds(const fs::path& folder, bool layout) {
    int n = 0;
    for (const auto& [w, h] : {std::pair{3, 2}, std::pair{40, 30}, std::pair{100, 7}})
        for (const wchar_t* precision : {L"1", L"0.2"})
            write_seed(folder / ("file" + std::to_string(n++) + ".vav"),
                       "\x01" + vav_file(*internal_picture(w, h), precision));
    if (!layout) return;
    write_seed(folder / "built_levels_3", std::string{0, 3});
    write_seed(folder / "built_changed", std::string{0, 2, 0, 40, 1, 0, 90, char(0xFF)});
}

// ivrx_decoder_fuzz's form of legacy codec data: the sizes, K, C and Blin,
// flag 1 (the tiles' sizes follow the image's), then the code lengths, the
// miniature and the tiles, each a 16-bit length and its bytes.
void ivrx_seeds(const fs::path& folder) {
    const auto le16 = [](std::size_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    const auto block = [&](const std::string& bytes) { return le16(bytes.size()) + bytes; };
    int n = 0;
    for (const auto& [w, h] : {std::pair{4, 4}, std::pair{17, 11}, std::pair{40, 30}}) {
        vov_test::IvrxPlanes planes;
        planes.width = w;
        planes.height = h;
        for (int i = 0; i < w * h; ++i) {
            planes.B.push_back(1000 + (i * 37) % 400);
            planes.e.push_back(short(i % 11 - 5));
            planes.f.push_back(short(i % 7 - 3));
        }
        const iVav::_compressed_data data = vov_test::ivrx_encode(planes, 30.f, 100.f, 0.25f);
        std::string seed = le16(std::size_t(w - 1)) + le16(std::size_t(h - 1)) + f32(data.m_background.K) +
                           f32(data.m_background.C) + f32(data.m_background.Blin) + char(1) +
                           block(data.m_background.codelengthsB) + block(data.m_background.codelengthsC) +
                           block(data.m_background.miniature);
        for (const auto& tile : data.m_tiles) seed += block(tile.data);
        write_seed(folder / ("codec" + std::to_string(n++)), seed);
    }
}

// Metadata documents with a tag of every type, in the image and in blocks.
void meta_xml_seeds(const fs::path& folder) {
    colorspace_meta_seeds(folder);
    image::_bitmap_image_meta meta(64, 48, color::_colorspace_sRGB::create(true));
    meta.put_tag("Count", image::_meta_tag_write_int::create_tag(std::vector<int>{1, -2, 3}));
    meta.put_tag("Gain", image::_meta_tag_write_float::create_tag(1.5f));
    meta.put_tag("Exposure", image::_meta_tag_write_rational::create_tag(image::_rational(1, 250)));
    meta.put_tag("Place", image::_meta_tag_write_string::create_tag(L"Z\u00fcrich <&> \"quoted\""));
    meta.put_tag("Blob", image::_meta_tag_write_binary::create_tag(std::string("\0\x01\xFF<>", 5)));
    std::wstring software = L"REV Arozezor", version = L"2.15.29.4487", when = L"2024-05-17 18:04:55";
    std::vector<std::wstring> operations{L"Brightness(0.500EV)", L"Crop(0, 0, 10, 10, 20, 20)"};
    meta.put_tag("History", image::_meta_tag_write_history::create_tag(
                                image::_history_op(software, version, when, operations)));
    meta.put_tag(image::VOV_META_THUMBNAIL, image::_meta_tag_write_object::create_tag(*thumbnail(4, 3)));
    auto& block = meta.get_format_blocks()["EXIF"];
    block.put_tag("FNumber", image::_meta_tag_write_rational::create_tag(image::_rational(28, 10)));
    block.put_tag("Model", image::_meta_tag_write_string::create_tag(L"Box"));
    std::ostringstream out;
    meta.serialize(out);
    write_seed(folder / "every_tag.xml", out.str());
}

// Every transformation with each declared parameter at its default, and a
// few values that reach the filters' limits: the line of a recipe radius of
// 10^14 percent on a 64 x 64 picture, and the noise radius of 100 pixels.
void transform_params_seeds(const fs::path& folder) {
    const configuration::_config_node schema = transformation::_transform_driver().get_schema();
    for (const auto& [name, node] : schema.get_subnodes()) {
        std::string text = name + "\n";
        for (const auto& [key, desc] : node->get_params())
            text += key + "=" + std::string(desc.default_text.begin(), desc.default_text.end()) + "\n";
        write_seed(folder / name, text);
    }
    write_seed(folder / "huge_radius", "3shadow-highlight\nradius=6.4e13\nshadow=1.5\nBinvariant=0.6\n");
    write_seed(folder / "wide_noise", "nr-chromatic\nradius=100\nsigma=8\n");
    write_seed(folder / "wide_edge_aware", "2local-contrast\nradius=100000\ngamma=1.5\n");
}

// The plug-in's field texts: a length byte, the characters, and the
// decimals' byte last.
void plugin_host_numbers_seeds(const fs::path& folder) {
    const char* const kFields[] = {"0", "42", "-17", "3.25", "-0.001", "1e5", " 12 ", "2147483648", "1,5", "abc"};
    int n = 0;
    for (const char* field : kFields) {
        std::string text(1, char(std::strlen(field)));
        text += field;
        text += std::string(1, char(n % 24));
        write_seed(folder / ("seed" + std::to_string(n++)), text);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const struct {
        const char* target;
        void (*write)(const fs::path&);
    } kTargets[] = {
        {"colorspace_meta_fuzz", colorspace_meta_seeds},
        {"meta_xml_fuzz", meta_xml_seeds},
        {"thumbnail_tag_fuzz", thumbnail_tag_seeds},
        {"colorspace_block_fuzz", colorspace_block_seeds},
        {"icc_profile_fuzz", [](const fs::path& f) { icc_seeds(f, false); }},
        {"icc_transform_fuzz", [](const fs::path& f) { icc_seeds(f, true); }},
        {"cmss_tables_fuzz", cmss_tables_seeds},
        {"mformat_fuzz", mformat_seeds},
        {"base64_fuzz", base64_seeds},
        {"charconv_fuzz", charconv_seeds},
        {"tiff_reader_fuzz", tiff_seeds},
        {"tiff_input_fuzz", tiff_seeds},
        {"exif_read_fuzz", exif_seeds},
        {"jpeg_input_fuzz", jpeg_seeds},
        {"exif_thumbnail_fuzz", exif_thumbnail_seeds},
        {"radiance_input_fuzz", radiance_seeds},
        {"bmp_input_fuzz", bmp_seeds},
        {"openexr_input_fuzz", openexr_seeds},
        {"ciff_read_fuzz", ciff_seeds},
        {"raw_input_fuzz", raw_seeds},
        {"raw_decoder_result_fuzz", raw_decoder_result_seeds},
        {"internal_image_dump_fuzz", internal_image_dump_seeds},
        {"svrx_decoder_fuzz", [](const fs::path& f) { vav_seeds(f, false); }},
        {"vav_layout_fuzz", [](const fs::path& f) { vav_seeds(f, true); }},
        {"ivrx_decoder_fuzz", ivrx_seeds},
        {"transform_params_fuzz", transform_params_seeds},
        {"plugin_tokens_fuzz", plugin_tokens_seeds},
        {"plugin_host_numbers_fuzz", plugin_host_numbers_seeds},
        {"recipe_text_fuzz", vov_fuzz::recipe_text_seeds},
        {"recipe_steps_fuzz", vov_fuzz::recipe_steps_seeds},
        {"recipe_image_fuzz", vov_fuzz::recipe_image_seeds},
        {"history_text_fuzz", vov_fuzz::history_text_seeds},
        {"presets_file_fuzz", vov_fuzz::presets_file_seeds},
        {"update_version_fuzz", vov_fuzz::update_version_seeds},
    };
    try {
        vov::init();
        vov::transformation::init();
        for (const auto& t : kTargets) {
            fs::create_directories(root / t.target);
            t.write(root / t.target);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
