#include "vivirovar/io/common_ciff.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "vivirovar/iobase/io_errors.h"
#include "zuzivu/utils/mformat.h"

namespace vov::io::ciff {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/common_ciff";

[[noreturn]] void throw_rt(const char* message) { VOV_IO_FAIL(tr(message)); }

// The size check of a specific record; `name` is the record's name in the
// message.
void check_size(std::uint32_t size, std::uint32_t minimum, const char* name) {
    if (size < minimum) VOV_IO_FAIL(utils::_mformat(tr("Invild size of CIFF {0} tag")) % name);
}

std::uint64_t stream_pos(const basic_types::_reader& reader) {
    const auto pos = reader->tellg();
    if (pos < 0) basic_types::impl::throw_read_error();
    return static_cast<std::uint64_t>(pos);
}

void seek(basic_types::_reader& reader, std::uint64_t pos) {
    reader->seekg(static_cast<std::streamoff>(pos));
    if (!reader->good()) basic_types::impl::throw_read_error();
}

std::string bytes(basic_types::_reader& reader, std::uint32_t size) {
    std::string out(size, '\0');
    if (size) reader.get_bytes(reinterpret_cast<unsigned char*>(out.data()), size);
    return out;
}

std::string up_to_nul(const std::string& text, std::size_t from = 0) {
    if (from >= text.size()) return {};
    const auto nul = text.find('\0', from);
    return text.substr(from, nul == std::string::npos ? std::string::npos : nul - from);
}

// Reads the single-value records: `T` holds `value`.
template <class T>
void read_one(basic_types::_reader& reader, T& value) {
    if constexpr (sizeof(T) == 2) {
        value = reader.get_word();
    } else if constexpr (std::is_same_v<T, float>) {
        value = reader.get_float();
    } else if constexpr (std::is_signed_v<T>) {
        value = reader.get_long();
    } else {
        value = reader.get_dword();
    }
}

}  // namespace

#define VOV_CIFF_RECORD(cls)                                                                    \
    cls::cls(basic_types::_reader& reader, unsigned short code, std::uint32_t size)             \
        : _tagbase(code, stream_pos(reader), size)

VOV_CIFF_RECORD(_tag_byte) {
    const std::string data = bytes(reader, size);
    values.assign(data.begin(), data.end());
}

VOV_CIFF_RECORD(_tag_ascii) { text = up_to_nul(bytes(reader, size)); }

VOV_CIFF_RECORD(_tag_word) {
    values.resize(size / 2);
    if (!values.empty()) reader.get_words(values.data(), values.size());
}

VOV_CIFF_RECORD(_tag_dword) {
    values.resize(size / 4);
    if (!values.empty()) reader.get_dwords(values.data(), values.size());
}

VOV_CIFF_RECORD(_tag_ModelName) {
    const std::string data = bytes(reader, size);
    maker = up_to_nul(data);
    if (maker.size() < data.size()) model = up_to_nul(data, maker.size() + 1);
}

VOV_CIFF_RECORD(_tag_TargetImageType) {
    check_size(size, 8, "TargetImageType");
    read_one(reader, value);
}

VOV_CIFF_RECORD(_tag_SR_ReleaseMethod) {
    check_size(size, 8, "SR_ReleaseMethod");
    read_one(reader, value);
}

VOV_CIFF_RECORD(_tag_SR_ReleaseTiming) {
    check_size(size, 8, "SR_ReleaseTiming");
    read_one(reader, value);
}

VOV_CIFF_RECORD(_tag_BodySensitivity) {
    check_size(size, 8, "BodySensitivity");
    read_one(reader, value);
}

VOV_CIFF_RECORD(_tag_ImageFormat) {
    check_size(size, 8, "ImageFormat");
    const std::uint32_t format = reader.get_dword();
    format_high = static_cast<unsigned short>(format >> 16);
    format_low = static_cast<unsigned short>(format & 0xFFFFu);
    target_compression_ratio = reader.get_float();
}

VOV_CIFF_RECORD(_tag_RecordID) {
    check_size(size, 8, "RecordID");
    read_one(reader, value);
}

VOV_CIFF_RECORD(_tag_SelfTimerTime) {
    check_size(size, 8, "SelfTimerTime");
    read_one(reader, value);
}

VOV_CIFF_RECORD(_tag_SR_TargetDistanceSetting) {
    check_size(size, 8, "SR_TargetDistanceSetting");
    read_one(reader, value);
}

VOV_CIFF_RECORD(_tag_BodyID) {
    check_size(size, 8, "Body_ID");
    read_one(reader, value);
}

VOV_CIFF_RECORD(_tag_CapturedTime) {
    check_size(size, 12, "CapturedTime");
    time_count = reader.get_dword();
    time_zone = reader.get_long();
    time_zone_info = reader.get_dword();
}

VOV_CIFF_RECORD(_tag_ImageSpec) {
    check_size(size, 28, "ImageSpec");
    width = reader.get_dword();
    height = reader.get_dword();
    pixel_aspect_ratio = reader.get_float();
    rotation = reader.get_long();
    component_bit_depth = reader.get_dword();
    color_bit_depth = reader.get_dword();
    const std::uint32_t bw = reader.get_dword();
    color_bw[0] = static_cast<unsigned char>(bw & 0xFFu);
    color_bw[1] = static_cast<unsigned char>((bw >> 8) & 0xFFu);
}

VOV_CIFF_RECORD(_tag_SR_EF) {
    check_size(size, 8, "SR_EF");
    reader.get_dwords(values, 2);
}

VOV_CIFF_RECORD(_tag_MI_EV) {
    check_size(size, 8, "MI_EV");
    read_one(reader, value);
}

VOV_CIFF_RECORD(_tag_SerialNumber) {
    check_size(size, 8, "SerialNumber");
    read_one(reader, value);
}

VOV_CIFF_RECORD(_tag_SR_Exposure) {
    check_size(size, 12, "SR_Exposure");
    reader.get_floats(values, 3);
}

#undef VOV_CIFF_RECORD

std::unique_ptr<_tagbase> _tagbase::create(basic_types::_reader& reader, unsigned short code,
                                           std::uint32_t size, int depth) {
    switch (code) {
        case 0x080A: return std::make_unique<_tag_ModelName>(reader, code, size);
        case 0x100A: return std::make_unique<_tag_TargetImageType>(reader, code, size);
        case 0x1010: return std::make_unique<_tag_SR_ReleaseMethod>(reader, code, size);
        case 0x1011: return std::make_unique<_tag_SR_ReleaseTiming>(reader, code, size);
        case 0x101C: return std::make_unique<_tag_BodySensitivity>(reader, code, size);
        case 0x1803: return std::make_unique<_tag_ImageFormat>(reader, code, size);
        case 0x1804: return std::make_unique<_tag_RecordID>(reader, code, size);
        case 0x1806: return std::make_unique<_tag_SelfTimerTime>(reader, code, size);
        case 0x1807: return std::make_unique<_tag_SR_TargetDistanceSetting>(reader, code, size);
        case 0x180B: return std::make_unique<_tag_BodyID>(reader, code, size);
        case 0x180E: return std::make_unique<_tag_CapturedTime>(reader, code, size);
        case 0x1810: return std::make_unique<_tag_ImageSpec>(reader, code, size);
        case 0x1813: return std::make_unique<_tag_SR_EF>(reader, code, size);
        case 0x1814: return std::make_unique<_tag_MI_EV>(reader, code, size);
        case 0x1817: return std::make_unique<_tag_SerialNumber>(reader, code, size);
        case 0x1818: return std::make_unique<_tag_SR_Exposure>(reader, code, size);
        default: break;
    }
    switch (code & 0x3800u) {
        case 0x0000: return std::make_unique<_tag_byte>(reader, code, size);
        case 0x0800: return std::make_unique<_tag_ascii>(reader, code, size);
        case 0x1000: return std::make_unique<_tag_word>(reader, code, size);
        case 0x1800: return std::make_unique<_tag_dword>(reader, code, size);
        case 0x2800:
        case 0x3000: return std::make_unique<_heap>(reader, code, size, depth);
        default: return std::make_unique<_tagbase>(code, stream_pos(reader), size);
    }
}

_heap::_heap(basic_types::_reader& reader, unsigned short code, std::uint32_t size, int depth)
    : _tagbase(code, stream_pos(reader), size) {
    if (depth > G_CIFF_MAX_DEPTH) throw_rt("Too deeply nested CIFF heaps");
    const std::uint64_t start = _tagbase::position();
    const std::uint64_t n = size;
    if (n < 4) throw_rt("Bad CIFF table offset");  // no room for the offset
    seek(reader, start + n - 4);
    const std::uint64_t table = reader.get_dword();
    if (table > n - 2) throw_rt("Bad CIFF table offset");
    seek(reader, start + table);
    const std::uint64_t count = reader.get_word();
    if (n < table + 2 + 10 * count) throw_rt("Too long CIFF table");
    std::uint64_t read = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = table + 2 + 10 * i;
        seek(reader, start + at);
        const unsigned short id = reader.get_word();
        std::uint64_t length = 0;
        std::uint64_t offset = 0;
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
        if (n < offset + length) throw_rt("Inconsistent offset/length in CIFF tag");
        const auto child = static_cast<unsigned short>(id & 0x3FFFu);
        const unsigned kind = child & 0x3800u;
        // A nested heap must be smaller than this one, or it could be this
        // heap again.
        if ((kind == 0x2800 || kind == 0x3000) && length >= n)
            throw_rt("Inconsistent offset/length in CIFF tag");
        // The data read from the heap's area adds up to at most its size, so
        // records sharing their data cannot multiply the work of a file.
        if (id >> 14 == 0 && kind != 0x2000 && kind != 0x3800) {
            read += length;
            if (read > n) throw_rt("Inconsistent offset/length in CIFF tag");
        }
        seek(reader, start + offset);
        tags_[child] = create(reader, child, static_cast<std::uint32_t>(length), depth + 1);
    }
}

_cifffile::_cifffile(std::istream& stream, unsigned long size) : reader_(stream) {
    const std::uint64_t start = stream_pos(reader_);
    reader_->seekg(0, std::ios::end);
    const auto end = reader_->tellg();
    if (end < 0 || static_cast<std::uint64_t>(end) < start) basic_types::impl::throw_read_error();
    seek(reader_, start);
    const std::uint64_t remaining = static_cast<std::uint64_t>(end) - start;
    std::uint64_t total = size == 0 ? remaining : std::min<std::uint64_t>(size, remaining);

    if (total <= 25) throw_rt("File too short to be CIFF file");
    const unsigned short order = reader_.get_word();
    if (order == 0x4949) {
        reader_.set_endianness(basic_types::ENDIAN_LITTLE);
    } else if (order == 0x4D4D) {
        reader_.set_endianness(basic_types::ENDIAN_BIG);
    } else {
        throw_rt("Bad CIFF header");
    }
    const std::uint64_t header = reader_.get_dword();
    if (header <= 25) throw_rt("Bad CIFF length at header");
    if (total < header) throw_rt("CIFF file is shorter than header");
    char signature[4];
    reader_.get_bytes(reinterpret_cast<unsigned char*>(signature), 4);
    if (std::memcmp(signature, "HEAP", 4) != 0) throw_rt("Expected HEAP signature in CIFF file");
    type_ = bytes(reader_, 4);
    version_[0] = reader_.get_word();
    version_[1] = reader_.get_word();
    reader_.get_dword();  // two words of no use to the reader
    reader_.get_dword();
    seek(reader_, start + header);
    const std::uint64_t heap = total - header;
    if (heap > 0xFFFFFFFFu) throw_rt("Bad CIFF table offset");
    root_ = std::make_unique<_heap>(reader_, 0, static_cast<std::uint32_t>(heap), 0);
}

}  // namespace vov::io::ciff
