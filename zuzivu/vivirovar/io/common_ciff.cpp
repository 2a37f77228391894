/*
 * Reads a CIFF container into a tree of record objects. _cifffile checks the header, sets the
 * reader's byte order and builds the root _heap over the bytes after the header. Each _heap finds
 * its table through the offset in its last four bytes, checks every entry against its own bounds
 * and hands the entry's data to _tagbase::create. create picks a maker from kSpecificRecords by
 * code, else from kGenericRecords by data type, else recurses into a nested _heap. Makers read
 * fields in the byte order _cifffile set, so the header must be parsed before any record.
 */
#include "vivirovar/io/common_ciff.h"

#include <algorithm>
#include <cstring>

#include "vivirovar/iobase/io_errors.h"
#include "zuzivu/utils/mformat.h"

namespace vov::io::ciff {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/common_ciff";

// Raises the container's failure with the translated message; it never returns, so callers need no
// value after it.
[[noreturn]] void throw_rt(const char* message) { VOV_IO_FAIL(tr(message)); }

// A negative tellg, as on a failed stream, raises the read error instead of being cast to a huge
// unsigned position.
std::uint64_t stream_pos(const basic_types::_reader& reader) {
    const auto pos = reader->tellg();
    if (pos < 0) basic_types::impl::throw_read_error();
    return static_cast<std::uint64_t>(pos);
}

// Raises the read error if the stream is not good after the seek, so later reads never start from
// an unknown place.
void seek(basic_types::_reader& reader, std::uint64_t pos) {
    reader->seekg(static_cast<std::streamoff>(pos));
    if (!reader->good()) basic_types::impl::throw_read_error();
}

// Reads exactly size bytes, NULs included; a zero size returns an empty string without touching
// the reader.
std::string bytes(basic_types::_reader& reader, std::uint32_t size) {
    std::string out(size, '\0');
    if (size) reader.get_bytes(reinterpret_cast<unsigned char*>(out.data()), size);
    return out;
}

// Returns the text from `from` up to the first NUL or the end; e.g. "Canon\0EOS\0" from 6 gives
// "EOS". A start at or past the end gives an empty string, so substr never throws.
std::string up_to_nul(const std::string& text, std::size_t from = 0) {
    if (from >= text.size()) return {};
    const auto nul = text.find('\0', from);
    return text.substr(from, nul == std::string::npos ? std::string::npos : nul - from);
}

// The fields of the records, in the file's byte order.
void read_field(basic_types::_reader& reader, std::uint32_t, unsigned short& value) {
    // Fixed-width fields ignore the record size; each reads at the reader's position and advances
    // it.
    value = reader.get_word();
}
void read_field(basic_types::_reader& reader, std::uint32_t, std::uint32_t& value) {
    value = reader.get_dword();
}
void read_field(basic_types::_reader& reader, std::uint32_t, std::int32_t& value) {
    value = reader.get_long();
}
void read_field(basic_types::_reader& reader, std::uint32_t, float& value) {
    value = reader.get_float();
}
template <std::size_t N>
void read_field(basic_types::_reader& reader, std::uint32_t, std::uint32_t (&values)[N]) {
    // Reads N values in a row, e.g. the two dwords of SR_EF.
    reader.get_dwords(values, N);
}
template <std::size_t N>
void read_field(basic_types::_reader& reader, std::uint32_t, float (&values)[N]) {
    reader.get_floats(values, N);
}
// A word of which the lowest two bytes are kept.
void read_field(basic_types::_reader& reader, std::uint32_t, unsigned char (&bytes)[2]) {
    // The dword is read in file order, then split by value, so the low byte comes first whatever
    // the order; e.g. 0x00000201 gives {0x01, 0x02}.
    const std::uint32_t word = reader.get_dword();
    bytes[0] = static_cast<unsigned char>(word & 0xFFu);
    bytes[1] = static_cast<unsigned char>((word >> 8) & 0xFFu);
}
// Fields over the whole data.
void read_field(basic_types::_reader& reader, std::uint32_t size,
                std::vector<unsigned char>& values) {
    const std::string data = bytes(reader, size);
    values.assign(data.begin(), data.end());
}
void read_field(basic_types::_reader& reader, std::uint32_t size, std::string& text) {
    // All size bytes are consumed, but only the text before the first NUL is kept.
    text = up_to_nul(bytes(reader, size));
}
void read_field(basic_types::_reader& reader, std::uint32_t size,
                std::vector<unsigned short>& values) {
    // An odd size drops its last byte: size 7 reads 3 words, and a size under 2 reads nothing.
    values.resize(size / 2);
    if (!values.empty()) reader.get_words(values.data(), values.size());
}
void read_field(basic_types::_reader& reader, std::uint32_t size,
                std::vector<std::uint32_t>& values) {
    // Size 10 gives 2 dwords and leaves the trailing 2 bytes unread.
    values.resize(size / 4);
    if (!values.empty()) reader.get_dwords(values.data(), values.size());
}

// Makes a record whose data starts at `position` (the reader's position)
// and reads its fields.
using _make_t = std::unique_ptr<_tagbase> (*)(basic_types::_reader& reader, unsigned short code,
                                             std::uint64_t position, std::uint32_t size);

// A record of class T whose data is the fields named, in order.
template <class T, auto... Fields>
std::unique_ptr<_tagbase> make(basic_types::_reader& reader, unsigned short code,
                               std::uint64_t position, std::uint32_t size) {
    // The fold below reads the named members in the order they are listed, since the comma
    // operator sequences left to right; that order must match the field layout in the file.
    auto record = std::make_unique<T>(code, position, size);
    (read_field(reader, size, (*record).*Fields), ...);
    return record;
}

// The maker's and the model's text, NUL-separated.
std::unique_ptr<_tagbase> make_model_name(basic_types::_reader& reader, unsigned short code,
                                          std::uint64_t position, std::uint32_t size) {
    auto record = std::make_unique<_tag_ModelName>(code, position, size);
    const std::string data = bytes(reader, size);
    record->maker = up_to_nul(data);
    // A NUL ended the maker only if it is shorter than the data; e.g. "Canon\0EOS D30" gives maker
    // "Canon" and model "EOS D30", and data with no NUL leaves model empty.
    if (record->maker.size() < data.size())
        record->model = up_to_nul(data, record->maker.size() + 1);
    return record;
}

// A word of two halves, then the compression ratio.
std::unique_ptr<_tagbase> make_image_format(basic_types::_reader& reader, unsigned short code,
                                            std::uint64_t position, std::uint32_t size) {
    auto record = std::make_unique<_tag_ImageFormat>(code, position, size);
    // The high 16 bits go to format_high and the low 16 bits to format_low, e.g. 0x00020001 gives
    // 2 and 1; the float after them is the second four bytes, which the minimum of 8 covers.
    const std::uint32_t format = reader.get_dword();
    record->format_high = static_cast<unsigned short>(format >> 16);
    record->format_low = static_cast<unsigned short>(format & 0xFFFFu);
    read_field(reader, size, record->target_compression_ratio);
    return record;
}

// The records chosen by their code.
struct _specific_record {
    unsigned short code;
    std::uint32_t minimum;  // bytes of data at the least
    const char* name;       // the record's name in the refusal of shorter data
    // Called with the reader at the record's data, after the minimum size has passed.
    _make_t make;
};

// Shorthand for a record whose only field is value.
template <class T>
constexpr _make_t make_value = make<T, &T::value>;

// Searched by create before kGenericRecords, so these codes never get a generic record. Each
// minimum covers the fixed fields its maker reads, e.g. 28 for ImageSpec's seven four-byte fields;
// ModelName's 0 lets empty data through.
constexpr _specific_record kSpecificRecords[] = {
    {G_CIFF_MODEL_NAME, 0, "ModelName", make_model_name},
    {G_CIFF_TARGET_IMAGE_TYPE, 8, "TargetImageType", make_value<_tag_TargetImageType>},
    {G_CIFF_SR_RELEASE_METHOD, 8, "SR_ReleaseMethod", make_value<_tag_SR_ReleaseMethod>},
    {G_CIFF_SR_RELEASE_TIMING, 8, "SR_ReleaseTiming", make_value<_tag_SR_ReleaseTiming>},
    {G_CIFF_BODY_SENSITIVITY, 8, "BodySensitivity", make_value<_tag_BodySensitivity>},
    {G_CIFF_IMAGE_FORMAT, 8, "ImageFormat", make_image_format},
    {G_CIFF_RECORD_ID, 8, "RecordID", make_value<_tag_RecordID>},
    {G_CIFF_SELF_TIMER_TIME, 8, "SelfTimerTime", make_value<_tag_SelfTimerTime>},
    {G_CIFF_SR_TARGET_DISTANCE_SETTING, 8, "SR_TargetDistanceSetting",
     make_value<_tag_SR_TargetDistanceSetting>},
    {G_CIFF_BODY_ID, 8, "Body_ID", make_value<_tag_BodyID>},
    {G_CIFF_CAPTURED_TIME, 12, "CapturedTime",
     make<_tag_CapturedTime, &_tag_CapturedTime::time_count, &_tag_CapturedTime::time_zone,
          &_tag_CapturedTime::time_zone_info>},
    {G_CIFF_IMAGE_SPEC, 28, "ImageSpec",
     make<_tag_ImageSpec, &_tag_ImageSpec::width, &_tag_ImageSpec::height,
          &_tag_ImageSpec::pixel_aspect_ratio, &_tag_ImageSpec::rotation,
          &_tag_ImageSpec::component_bit_depth, &_tag_ImageSpec::color_bit_depth,
          &_tag_ImageSpec::color_bw>},
    {G_CIFF_SR_EF, 8, "SR_EF", make<_tag_SR_EF, &_tag_SR_EF::values>},
    {G_CIFF_MI_EV, 8, "MI_EV", make_value<_tag_MI_EV>},
    {G_CIFF_SERIAL_NUMBER, 8, "SerialNumber", make_value<_tag_SerialNumber>},
    {G_CIFF_SR_EXPOSURE, 12, "SR_Exposure", make<_tag_SR_Exposure, &_tag_SR_Exposure::values>},
};

// Whether records of the data type are nested heaps.
bool is_heap(unsigned data_type) { return data_type == 0x2800 || data_type == 0x3000; }

// The records of every other code, chosen by data type (heaps aside).
struct _generic_record {
    unsigned short data_type;
    _make_t make;
};

// Data types that are neither listed here nor heaps fall back to a bare _tagbase in create.
constexpr _generic_record kGenericRecords[] = {
    {0x0000, make<_tag_byte, &_tag_byte::values>},
    {0x0800, make<_tag_ascii, &_tag_ascii::text>},
    {0x1000, make<_tag_word, &_tag_word::values>},
    {0x1800, make<_tag_dword, &_tag_dword::values>},
};

}  // namespace

std::unique_ptr<_tagbase> _tagbase::create(basic_types::_reader& reader, unsigned short code,
                                           std::uint32_t size, int depth) {
    for (const _specific_record& kind : kSpecificRecords) {
        if (kind.code != code) continue;
        const std::uint64_t position = stream_pos(reader);
        // A known code with too little data is refused rather than falling through to the generic
        // makers.
        if (size < kind.minimum)
            VOV_IO_FAIL(utils::_mformat(tr("Invild size of CIFF {0} tag")) % kind.name);
        return kind.make(reader, code, position, size);
    }
    // The data type is bits 11-13 of the code; e.g. 0x0805 gives 0x0800, so a description becomes
    // a _tag_ascii.
    const unsigned short type = static_cast<unsigned short>(code & 0x3800u);
    for (const _generic_record& kind : kGenericRecords)
        if (kind.data_type == type) return kind.make(reader, code, stream_pos(reader), size);
    if (is_heap(type)) return std::make_unique<_heap>(reader, code, size, depth);
    // Types such as 0x2000 or 0x3800 keep only their code, position and size, and no data is read
    // for them.
    return std::make_unique<_tagbase>(code, stream_pos(reader), size);
}

_heap::_heap(basic_types::_reader& reader, unsigned short code, std::uint32_t size, int depth)
    : _tagbase(code, stream_pos(reader), size) {
    // Depth is 0 at the root and one more for each nested heap, so a heap at depth 17 is refused
    // before its table is read.
    if (depth > G_CIFF_MAX_DEPTH) throw_rt("Too deeply nested CIFF heaps");
    const std::uint64_t start = _tagbase::position();
    const std::uint64_t n = size;
    if (n < 4) throw_rt("Bad CIFF table offset");  // no room for the offset
    seek(reader, start + n - 4);
    const std::uint64_t table = reader.get_dword();
    // The 2-byte count must fit inside the heap; e.g. with n = 100, offsets up to 98 pass.
    if (table > n - 2) throw_rt("Bad CIFF table offset");
    seek(reader, start + table);
    const std::uint64_t count = reader.get_word();
    // All entries of 10 bytes must fit after the count; e.g. a table at 80 with 2 entries needs n
    // >= 102. The 64-bit sum cannot wrap.
    if (n < table + 2 + 10 * count) throw_rt("Too long CIFF table");
    std::uint64_t read = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = table + 2 + 10 * i;
        // A seek is needed for every entry, because create moved the reader into the previous
        // record's data.
        seek(reader, start + at);
        const unsigned short id = reader.get_word();
        std::uint64_t length = 0;
        std::uint64_t offset = 0;
        // The top two id bits give the storage kind: kind 0 reads a length and a heap-relative
        // offset, and kind 1 points at the 8 bytes after the id inside the entry.
        switch (id >> 14) {
            case 0:
                length = reader.get_dword();
                offset = reader.get_dword();
                break;
            case 1:
                length = 8;
                offset = at + 2;
                break;
            default:
                continue;  // kinds 2 and 3 carry nothing this reader knows
        }
        // Keeps each record inside the heap; offset and length are at most 32-bit, so the 64-bit
        // sum cannot wrap.
        if (n < offset + length) throw_rt("Inconsistent offset/length in CIFF tag");
        // The map key and the code passed on are the id without its storage bits.
        const auto child = static_cast<unsigned short>(id & 0x3FFFu);
        const unsigned kind = child & 0x3800u;
        // A nested heap must be smaller than this one, or it could be this
        // heap again.
        if (is_heap(kind) && length >= n)
            throw_rt("Inconsistent offset/length in CIFF tag");
        // The data read from the heap's area adds up to at most its size, so
        // records sharing their data cannot multiply the work of a file.
        if (id >> 14 == 0 && kind != 0x2000 && kind != 0x3800) {
            // Only kind-0 data of types that are actually read counts; e.g. in a 100-byte heap,
            // two 60-byte entries sharing one offset reach 120, and the second is refused.
            read += length;
            if (read > n) throw_rt("Inconsistent offset/length in CIFF tag");
        }
        seek(reader, start + offset);
        // Length is at most n, so it fits 32 bits; an entry with the same code as an earlier one
        // replaces it in tags_.
        tags_[child] = create(reader, child, static_cast<std::uint32_t>(length), depth + 1);
    }
}

_cifffile::_cifffile(std::istream& stream, unsigned long size) : reader_(stream) {
    // Works from the stream's current position, so the container may sit inside a larger stream;
    // the end is found by seeking there and back.
    const std::uint64_t start = stream_pos(reader_);
    reader_->seekg(0, std::ios::end);
    const auto end = reader_->tellg();
    if (end < 0 || static_cast<std::uint64_t>(end) < start) basic_types::impl::throw_read_error();
    seek(reader_, start);
    const std::uint64_t remaining = static_cast<std::uint64_t>(end) - start;
    // Size 0 takes every remaining byte; otherwise the smaller value wins, e.g. size 1000 with 600
    // bytes remaining gives 600.
    std::uint64_t total = size == 0 ? remaining : std::min<std::uint64_t>(size, remaining);

    if (total <= 25) throw_rt("File too short to be CIFF file");
    // Read before any byte order is set; 0x4949 and 0x4D4D read the same in either order, so the
    // test holds.
    const unsigned short order = reader_.get_word();
    if (order == 0x4949) {
        reader_.set_endianness(basic_types::ENDIAN_LITTLE);
    } else if (order == 0x4D4D) {
        reader_.set_endianness(basic_types::ENDIAN_BIG);
    } else {
        throw_rt("Bad CIFF header");
    }
    // The header length is read in the order just chosen, and the root heap starts there.
    const std::uint64_t header = reader_.get_dword();
    if (header <= 25) throw_rt("Bad CIFF length at header");
    if (total < header) throw_rt("CIFF file is shorter than header");
    char signature[4];
    reader_.get_bytes(reinterpret_cast<unsigned char*>(signature), 4);
    if (std::memcmp(signature, "HEAP", 4) != 0) throw_rt("Expected HEAP signature in CIFF file");
    // The four-character file type, e.g. "CCDR", which crw_meta checks.
    type_ = bytes(reader_, 4);
    version_[0] = reader_.get_word();
    version_[1] = reader_.get_word();
    reader_.get_dword();  // two words of no use to the reader
    reader_.get_dword();
    // Skips any further header bytes up to the stated length.
    seek(reader_, start + header);
    // The root heap runs from the header's end to total; e.g. total 5000 and header 26 give 4974
    // bytes.
    const std::uint64_t heap = total - header;
    if (heap > 0xFFFFFFFFu) throw_rt("Bad CIFF table offset");
    // The root has code 0 and depth 0.
    root_ = std::make_unique<_heap>(reader_, 0, static_cast<std::uint32_t>(heap), 0);
}

}  // namespace vov::io::ciff
