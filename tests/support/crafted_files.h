#pragma once
// Test support: small files that declare far more than they hold, built in
// memory. The regression tests open them and the fuzz seed writer starts
// corpora from smaller versions of them.
//
//   const std::string tif = vov_test::crafted::tiff_shared_ascii(1182, 14200);
//   const std::string hdr = vov_test::crafted::radiance_without_data(1, 268435456);
//
// TIFF structures are little-endian and hold a 1 x 1 8-bit RGB picture in
// one uncompressed strip unless said otherwise.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfStdIO.h>

namespace vov_test::crafted {

inline std::string u16(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string u32(std::uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }

// One little-endian directory entry whose value is inline (at most 4 bytes)
// or at offset.
struct tiff_entry {
    unsigned tag;
    unsigned type;  // 2 ASCII, 3 SHORT, 4 LONG
    std::uint32_t count;
    std::string value;        // inline value, padded to 4 bytes
    std::uint32_t offset = 0; // used when value is empty
};

// A TIFF structure with one IFD at offset 8 holding the entries (sorted by
// the caller) and the bytes of `tail` right after the IFD. Offsets inside
// the tail are tail_at() + their position.
inline std::uint32_t tail_at(std::size_t entries) { return std::uint32_t(8 + 2 + 12 * entries + 4); }

inline std::string tiff(const std::vector<tiff_entry>& entries, const std::string& tail) {
    std::string out = "II" + u16(42) + u32(8) + u16(unsigned(entries.size()));
    for (const tiff_entry& e : entries) {
        out += u16(e.tag) + u16(e.type) + u32(e.count);
        out += e.value.empty() ? u32(e.offset) : (e.value + std::string(4 - e.value.size(), '\0'));
    }
    return out + u32(0) + tail;
}

// The entries of a 1 x 1 8-bit RGB picture whose BitsPerSample values and
// strip lie at `at` in the tail (6 + 3 bytes, see rgb_tail()); samples per
// pixel as given.
inline std::vector<tiff_entry> rgb_entries(std::uint32_t at, std::uint32_t samples = 3, std::uint32_t width = 1,
                                           std::uint32_t height = 1) {
    return {
        {256, 4, 1, u32(width)},             // ImageWidth
        {257, 4, 1, u32(height)},            // ImageLength
        {258, 3, 3, "", at},                 // BitsPerSample 8, 8, 8
        {262, 3, 1, u16(2)},                 // PhotometricInterpretation RGB
        {273, 4, 1, u32(at + 6)},            // StripOffsets
        {277, 4, 1, u32(samples)},           // SamplesPerPixel
        {278, 4, 1, u32(1)},                 // RowsPerStrip
        {279, 4, 1, u32(3)},                 // StripByteCounts
        {282, 5, 1, "", at + 10},            // XResolution 72/1
    };
}
inline std::string rgb_tail() { return u16(8) + u16(8) + u16(8) + std::string("\x10\x20\x30", 3) + '\0' + u32(72) + u32(1); }

// The picture and `entries` ASCII fields of `block` bytes each. Shared: all
// name one block of fill bytes; otherwise each has a block of its own.
inline std::string tiff_ascii_fields(unsigned entries, std::uint32_t block, bool shared, char fill = '\0') {
    std::vector<tiff_entry> e;
    const std::size_t count = 9 + entries;
    const std::uint32_t at = tail_at(count);
    for (const tiff_entry& r : rgb_entries(at)) e.push_back(r);
    const std::uint32_t blocks = at + std::uint32_t(rgb_tail().size());
    // Ids above those of the picture, the first ones the text tags readers
    // know (ImageDescription to Software and Artist are below 0x8000, so
    // they lead only when their ids are free: 305 Software, 315 Artist).
    for (unsigned k = 0; k < entries; ++k) {
        const unsigned id = k == 0 ? 305 : k == 1 ? 315 : 0x8000 + k;
        e.push_back({id, 2, block, "", shared ? blocks : blocks + k * block});
    }
    std::sort(e.begin(), e.end(), [](const tiff_entry& a, const tiff_entry& b) { return a.tag < b.tag; });
    return tiff(e, rgb_tail() + std::string(std::size_t(shared ? 1 : entries) * block, fill));
}

// A picture whose SamplesPerPixel is `samples` and that has no BitsPerSample.
inline std::string tiff_samples(std::uint32_t samples) {
    std::vector<tiff_entry> e;
    for (const tiff_entry& r : rgb_entries(tail_at(8), samples))
        if (r.tag != 258) e.push_back(r);
    return tiff(e, std::string(6, '\0') + rgb_tail().substr(6));
}

// An uncompressed picture of width x height pixels whose one strip holds
// the 3 bytes of a single pixel.
inline std::string tiff_large_picture(std::uint32_t width, std::uint32_t height) {
    return tiff(rgb_entries(tail_at(9), 3, width, height), rgb_tail());
}

// A 24-bit BMP header declaring width x height pixels, without pixel data.
inline std::string bmp_without_data(std::uint32_t width, std::uint32_t height) {
    const std::string info = u32(40) + u32(width) + u32(height) + u16(1) + u16(24) + u32(0) + u32(0) + u32(2835) +
                             u32(2835) + u32(0) + u32(0);
    return "BM" + u32(54) + u32(0) + u32(54) + info;
}

// An EXIF block (the TIFF structure of a JPEG's APP1 "Exif" marker): IFD0
// with the ExifIFD pointer, and an EXIF IFD of `entries` ASCII fields that
// all name one block of `block` fill bytes (the first ones DateTimeOriginal
// and DateTimeDigitized).
inline std::string exif_shared_ascii(unsigned entries, std::uint32_t block, char fill = '\0') {
    const std::uint32_t exif_at = tail_at(1);
    std::string out = tiff({{34665, 4, 1, u32(exif_at)}}, "");
    const std::uint32_t blocks = exif_at + 2 + 12 * entries + 4;
    out += u16(entries);
    for (unsigned k = 0; k < entries; ++k) {
        const unsigned id = k == 0 ? 36867 : k == 1 ? 36868 : 0xA500 + k;
        out += u16(id) + u16(2) + u32(block) + u32(blocks);
    }
    return out + u32(0) + std::string(block, fill);
}

// A grey JPEG of width x height pixels made by libjpeg: set(c) changes the
// defaults before compression starts, mark(c) writes markers right after
// SOI, and pixel(x, y) gives each sample.
template <class Set, class Mark, class Pixel>
inline std::string grey_jpeg(unsigned width, unsigned height, Set set, Mark mark, Pixel pixel) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    set(c);
    jpeg_start_compress(&c, TRUE);
    mark(c);
    std::vector<unsigned char> row(width);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) row[x] = pixel(x, y);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

// An 8 x 8 grey baseline JPEG with `exif` in an APP1 "Exif" marker right
// after SOI (exif at most 65527 bytes).
inline std::string jpeg_with_exif(const std::string& exif) {
    const std::string data = std::string("Exif\0\0", 6) + exif;
    return grey_jpeg(
        8, 8, [](jpeg_compress_struct&) {},
        [&](jpeg_compress_struct& c) {
            jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(data.data()), unsigned(data.size()));
        },
        [](unsigned x, unsigned y) { return static_cast<unsigned char>(16 * x + 8 * y); });
}

// A flat mid-grey progressive JPEG of width x height pixels with `scans`
// scans (1 to 704), each as legal as the last and all but empty: the DC
// coefficient first and refined bit by bit, then each AC coefficient alone,
// first and refined bit by bit (libjpeg takes successive approximations of
// up to 10 bits, so one component makes at most 64 x 11 scans). Arithmetic
// coding makes each scan a few bytes whatever the size; its decoder takes
// zeros for data past the end of a scan, so a picture whose size is made
// larger afterwards (jpeg_declaring) still decodes in full.
inline std::string jpeg_scans(unsigned width, unsigned height, int scans, bool arithmetic = false) {
    constexpr int kBits = 10;
    std::vector<jpeg_scan_info> script;
    for (int k = 0; k < 64 && int(script.size()) < scans; ++k)
        for (int ah = 0; ah <= kBits && int(script.size()) < scans; ++ah) {
            jpeg_scan_info scan{};
            scan.comps_in_scan = 1;
            scan.Ss = scan.Se = k;
            scan.Ah = ah == 0 ? 0 : kBits - ah + 1;
            scan.Al = kBits - ah;
            script.push_back(scan);
        }
    return grey_jpeg(
        width, height,
        [&](jpeg_compress_struct& c) {
            c.scan_info = script.data();
            c.num_scans = int(script.size());
            c.arith_code = arithmetic ? TRUE : FALSE;
        },
        [](jpeg_compress_struct&) {}, [](unsigned, unsigned) { return static_cast<unsigned char>(128); });
}

// The JPEG with its (first) frame header declaring width x height pixels;
// the scans stay as they are, so the data runs out early.
inline std::string jpeg_declaring(std::string jpeg, unsigned width, unsigned height) {
    for (std::size_t k = 0; k + 9 < jpeg.size(); ++k) {
        const auto m = static_cast<unsigned char>(jpeg[k + 1]);
        if (static_cast<unsigned char>(jpeg[k]) != 0xFF || m < 0xC0 || m > 0xCA || m == 0xC4 || m == 0xC8) continue;
        jpeg[k + 5] = char(height >> 8);
        jpeg[k + 6] = char(height & 0xFF);
        jpeg[k + 7] = char(width >> 8);
        jpeg[k + 8] = char(width & 0xFF);
        break;
    }
    return jpeg;
}

// An EXIF block (the TIFF structure of an APP1 "Exif" marker) whose IFD0
// holds the Orientation 1 and the pointer to an EXIF directory of one field
// (ISOSpeedRatings 400), and whose IFD1 names `thumbnail` as its JPEG
// thumbnail (JPEGInterchangeFormat and its length), stored after it.
inline std::string exif_with_thumbnail(const std::string& thumbnail) {
    const std::uint32_t exif = 8 + 2 + 2 * 12 + 4;
    const std::uint32_t ifd1 = exif + 2 + 12 + 4;
    const std::uint32_t at = ifd1 + 2 + 2 * 12 + 4;
    const std::string ifd0 = u16(2) + u16(274) + u16(3) + u32(1) + u16(1) + u16(0) + u16(34665) + u16(4) + u32(1) +
                             u32(exif) + u32(ifd1);
    const std::string exif_ifd = u16(1) + u16(34855) + u16(3) + u32(1) + u16(400) + u16(0) + u32(0);
    const std::string thumbnail_ifd = u16(2) + u16(513) + u16(4) + u32(1) + u32(at) + u16(514) + u16(4) + u32(1) +
                                      u32(std::uint32_t(thumbnail.size())) + u32(0);
    return "II" + u16(42) + u32(8) + ifd0 + exif_ifd + thumbnail_ifd + thumbnail;
}

// A Radiance header declaring scanlines x length pixels ("-Y scanlines +X
// length") and no pixel data.
inline std::string radiance_without_data(unsigned scanlines, unsigned length) {
    return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(scanlines) + " +X " +
           std::to_string(length) + "\n";
}

// An OpenEXR scanline file whose header declares width x height pixels
// (DWAB: 256 scanlines per block) and whose offset table names no chunk:
// the file ends after the table.
inline std::string openexr_without_chunks(int width, int height) {
    Imf::StdOSStream os;
    {
        Imf::Header header(width, height);
        header.compression() = Imf::DWAB_COMPRESSION;
        Imf::RgbaOutputFile file(os, header, Imf::WRITE_RGB, 0);
    }
    return os.str();
}

// An OpenEXR header attribute: name, type, the size it claims (by default
// that of its value) and its value.
inline std::string openexr_attribute(const std::string& name, const std::string& type, const std::string& value) {
    return name + '\0' + type + '\0' + u32(std::uint32_t(value.size())) + value;
}
inline std::string openexr_attribute(const std::string& name, const std::string& type, std::uint32_t size,
                                     const std::string& value) {
    return name + '\0' + type + '\0' + u32(size) + value;
}

// The channel list of one half channel, R.
inline std::string openexr_channels() {
    const std::string channel = std::string("R\0", 2) + u32(1) + std::string(4, '\0') + u32(1) + u32(1) + '\0';
    return openexr_attribute("channels", "chlist", channel);
}

// An OpenEXR header whose 8 x 8 data window claims 40 bytes: OpenEXR reads
// 16 and takes the next bytes for an attribute of an unknown type that
// claims 1.5 GiB.
inline std::string openexr_oversized_window() {
    std::string window = u32(0) + u32(0) + u32(7) + u32(7) + std::string("x\0opaque\0", 10) + u32(0x60000000);
    window += std::string(40 - window.size(), '\0');
    return u32(20000630) + u32(2) + openexr_channels() +
           openexr_attribute("compression", "compression", std::string(1, '\0')) +
           openexr_attribute("dataWindow", "box2i", window) + '\0';
}

// An OpenEXR scanline header (DWAB, one half channel) whose data window is
// width x 1 pixels, with its one-entry offset table and no chunk.
inline std::string openexr_wide_line(std::uint32_t width) {
    const std::string window = u32(0) + u32(0) + u32(width - 1) + u32(0);
    return u32(20000630) + u32(2) + openexr_channels() +
           openexr_attribute("compression", "compression", std::string(1, '\x09')) +
           openexr_attribute("dataWindow", "box2i", window) + '\0' + std::string(8, '\0');
}

// A tiled OpenEXR header (1 x 1 tiles, one level) whose 4096 x 4096 data
// window, an offset table of 128 MiB, follows `before`: attributes whose
// bytes OpenEXR reads up to the data window's name.
inline std::string openexr_window_after(const std::string& before) {
    const std::string tiles = u32(1) + u32(1) + '\0';
    const std::string window = u32(0) + u32(0) + u32(4095) + u32(4095);
    return u32(20000630) + u32(2 | 0x200) + openexr_channels() +
           openexr_attribute("compression", "compression", std::string(1, '\0')) +
           openexr_attribute("tiles", "tiledesc", tiles) + before + openexr_attribute("dataWindow", "box2i", window) +
           '\0';
}

}  // namespace vov_test::crafted
