#pragma once
// The CIFF container of older Canon raw files (.crw): a header and nested
// heaps of typed records, read into a tree of record objects.
//
//   _cifffile file(stream, 0);                 // 0: up to the end of the stream
//   const _heap& root = file.get_root();
//   auto it = root.find(0x300A);               // the image-properties heap
//   if (it != root.end()) ... dynamic_cast<const _heap&>(*it->second) ...
//
// Layout: a header ("II" or "MM", header length L >= 26, "HEAP", a four
// character file type, two version words) and at L the root heap. A heap of
// N bytes at S ends in the 32-bit offset T of its table (relative to S): a
// 16-bit record count and 10-byte records, each an id (bits 14-15 the
// storage kind, bits 11-13 the data type) with either a size and an offset
// (kind 0) or 8 bytes of inline data (kind 1); kinds 2 and 3 are skipped.
//
// Every position is checked in 64-bit arithmetic before it is used: a record
// lies inside its heap, a nested heap strictly inside its parent, the data
// that a heap's records read adds up to at most the heap's size, and heaps
// nest at most G_CIFF_MAX_DEPTH deep. Failures raise _brxerror_runtime with
// the container's texts ("Bad CIFF header", "Inconsistent offset/length in
// CIFF tag", ...); a short read raises "Can't read data". Nothing of a
// failed read is left behind.

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vivirovar/iobase/basic_types.h"

namespace vov::io::ciff {

// Heaps nested deeper than this are refused ("Too deeply nested CIFF heaps").
inline constexpr int G_CIFF_MAX_DEPTH = 16;

// Record codes read by name.
inline constexpr unsigned short G_CIFF_DESCRIPTION = 0x0805;
inline constexpr unsigned short G_CIFF_MODEL_NAME = 0x080A;
inline constexpr unsigned short G_CIFF_OWNER_NAME = 0x0810;
inline constexpr unsigned short G_CIFF_TARGET_IMAGE_TYPE = 0x100A;
inline constexpr unsigned short G_CIFF_SR_RELEASE_METHOD = 0x1010;
inline constexpr unsigned short G_CIFF_SR_RELEASE_TIMING = 0x1011;
inline constexpr unsigned short G_CIFF_BODY_SENSITIVITY = 0x101C;
inline constexpr unsigned short G_CIFF_SHOT_INFO = 0x102A;
inline constexpr unsigned short G_CIFF_CAMERA_SETTINGS = 0x102D;
inline constexpr unsigned short G_CIFF_IMAGE_FORMAT = 0x1803;
inline constexpr unsigned short G_CIFF_RECORD_ID = 0x1804;
inline constexpr unsigned short G_CIFF_SELF_TIMER_TIME = 0x1806;
inline constexpr unsigned short G_CIFF_SR_TARGET_DISTANCE_SETTING = 0x1807;
inline constexpr unsigned short G_CIFF_BODY_ID = 0x180B;
inline constexpr unsigned short G_CIFF_CAPTURED_TIME = 0x180E;
inline constexpr unsigned short G_CIFF_IMAGE_SPEC = 0x1810;
inline constexpr unsigned short G_CIFF_SR_EF = 0x1813;
inline constexpr unsigned short G_CIFF_MI_EV = 0x1814;
inline constexpr unsigned short G_CIFF_SERIAL_NUMBER = 0x1817;
inline constexpr unsigned short G_CIFF_SR_EXPOSURE = 0x1818;
inline constexpr unsigned short G_CIFF_CAMERA_SPEC = 0x2807;
inline constexpr unsigned short G_CIFF_IMAGE_PROPS = 0x300A;
inline constexpr unsigned short G_CIFF_EXIF_INFO = 0x300B;

// The base of every record; a plain _tagbase stands for data not decoded.
class _tagbase {
public:
    _tagbase(unsigned short code, std::uint64_t position, std::uint32_t size)
        : code_(code), position_(position), size_(size) {}
    virtual ~_tagbase() = default;
    _tagbase(const _tagbase&) = delete;
    _tagbase& operator=(const _tagbase&) = delete;

    // The record id without the storage bits.
    unsigned short code() const { return code_; }
    // code & 0x3800.
    unsigned short data_type() const { return static_cast<unsigned short>(code_ & 0x3800u); }
    // The stream position of the record's data.
    std::uint64_t position() const { return position_; }
    // The data's size in bytes.
    std::uint32_t size() const { return size_; }

    // A new record of the class `code` selects, read from the reader's
    // position; `depth` is the nesting depth a heap read here gets.
    static std::unique_ptr<_tagbase> create(basic_types::_reader& reader, unsigned short code,
                                            std::uint32_t size, int depth = 1);

private:
    unsigned short code_;
    std::uint64_t position_;
    std::uint32_t size_;
};

// One heap: its records by code (a later record replaces an earlier one).
class _heap : public _tagbase {
public:
    using _tags_t = std::map<unsigned short, std::unique_ptr<_tagbase>>;
    using const_iterator = _tags_t::const_iterator;

    // Reads the heap of `size` bytes at the reader's position; the root heap
    // has depth 0.
    _heap(basic_types::_reader& reader, unsigned short code, std::uint32_t size, int depth = 0);

    const_iterator begin() const { return tags_.begin(); }
    const_iterator end() const { return tags_.end(); }
    const_iterator find(unsigned short code) const { return tags_.find(code); }

private:
    _tags_t tags_;
};

// The records below hold what _tagbase::create reads into them, from the
// start of their data, through one table of codes, minimum sizes and fields
// (common_ciff.cpp).

// Generic records, chosen by data type; numbers in the file's byte order.
class _tag_byte : public _tagbase {
public:
    using _tagbase::_tagbase;
    std::vector<unsigned char> values;
};

class _tag_ascii : public _tagbase {
public:
    using _tagbase::_tagbase;
    std::string text;  // up to the first NUL
};

class _tag_word : public _tagbase {
public:
    using _tagbase::_tagbase;
    std::vector<unsigned short> values;  // size / 2 words
};

class _tag_dword : public _tagbase {
public:
    using _tagbase::_tagbase;
    std::vector<std::uint32_t> values;  // size / 4 words
};

// Specific records, chosen by their code; data shorter than a record's
// minimum size is refused ("Invild size of CIFF <name> tag").
class _tag_ModelName : public _tagbase {
public:
    using _tagbase::_tagbase;
    std::string maker;  // up to the first NUL
    std::string model;  // after it, up to the next NUL or the end
};

// A record of one number; the code tells the records apart as types.
template <class T, unsigned short Code>
class _tag_value : public _tagbase {
public:
    using _tagbase::_tagbase;
    T value = 0;
};

using _tag_TargetImageType = _tag_value<unsigned short, G_CIFF_TARGET_IMAGE_TYPE>;
using _tag_SR_ReleaseMethod = _tag_value<unsigned short, G_CIFF_SR_RELEASE_METHOD>;
using _tag_SR_ReleaseTiming = _tag_value<unsigned short, G_CIFF_SR_RELEASE_TIMING>;
using _tag_BodySensitivity = _tag_value<unsigned short, G_CIFF_BODY_SENSITIVITY>;
using _tag_RecordID = _tag_value<std::uint32_t, G_CIFF_RECORD_ID>;
using _tag_SelfTimerTime = _tag_value<std::uint32_t, G_CIFF_SELF_TIMER_TIME>;
using _tag_SR_TargetDistanceSetting = _tag_value<float, G_CIFF_SR_TARGET_DISTANCE_SETTING>;
using _tag_BodyID = _tag_value<std::uint32_t, G_CIFF_BODY_ID>;
using _tag_MI_EV = _tag_value<float, G_CIFF_MI_EV>;
using _tag_SerialNumber = _tag_value<std::uint32_t, G_CIFF_SERIAL_NUMBER>;

class _tag_ImageFormat : public _tagbase {
public:
    using _tagbase::_tagbase;
    unsigned short format_high = 0;  // the halves of one word
    unsigned short format_low = 0;
    float target_compression_ratio = 0;
};

class _tag_CapturedTime : public _tagbase {
public:
    using _tagbase::_tagbase;
    std::uint32_t time_count = 0;
    std::int32_t time_zone = 0;
    std::uint32_t time_zone_info = 0;
};

class _tag_ImageSpec : public _tagbase {
public:
    using _tagbase::_tagbase;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float pixel_aspect_ratio = 0;
    std::int32_t rotation = 0;
    std::uint32_t component_bit_depth = 0;
    std::uint32_t color_bit_depth = 0;
    unsigned char color_bw[2] = {0, 0};  // the lowest two bytes of the word
};

class _tag_SR_EF : public _tagbase {
public:
    using _tagbase::_tagbase;
    std::uint32_t values[2] = {0, 0};
};

class _tag_SR_Exposure : public _tagbase {
public:
    using _tagbase::_tagbase;
    float values[3] = {0, 0, 0};
};

// A whole container.
class _cifffile {
public:
    // Reads the header and the record tree from the stream's position;
    // size 0 means up to the end of the stream, and a larger size than the
    // stream holds is cut to it.
    _cifffile(std::istream& stream, unsigned long size);
    virtual ~_cifffile() = default;
    _cifffile(const _cifffile&) = delete;
    _cifffile& operator=(const _cifffile&) = delete;

    const std::string& file_type() const { return type_; }
    unsigned short version1() const { return version_[0]; }
    unsigned short version2() const { return version_[1]; }
    const _heap& get_root() const { return *root_; }

protected:
    basic_types::_reader_le reader_;

private:
    std::string type_;
    unsigned short version_[2] = {0, 0};
    std::unique_ptr<_heap> root_;
};

}  // namespace vov::io::ciff
