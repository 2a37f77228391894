// Reading of the TIFF model from a stream.

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/iobase/tiff.h"
#include "vivirovar/iobase/tifffile.h"
#include "vivirovar/utils/byte_cursor.h"

namespace vov::io::tiff {

constexpr const char* kSource = G_TIFF_SOURCE;

namespace {

// The reader's position and the length of its stream; the position is kept.
struct _stream_extent {
    std::uint64_t position;
    std::uint64_t end;
};

_stream_extent stream_extent(_reader& reader) {
    std::istream& s = *reader;
    const std::streamoff pos = s.tellg();
    if (pos < 0) basic_types::impl::throw_read_error();
    s.seekg(0, std::ios::end);
    const std::streamoff end = s.tellg();
    s.seekg(pos);
    if (end < pos || !s.good()) basic_types::impl::throw_read_error();
    return {std::uint64_t(pos), std::uint64_t(end)};
}

// size bytes at the reader's position, checked against what the stream
// still holds before anything is allocated.
std::string read_block(_reader& reader, std::uint64_t size) {
    const _stream_extent extent = stream_extent(reader);
    if (size > extent.end - extent.position) basic_types::impl::throw_read_error();
    std::string bytes(std::size_t(size), '\0');
    if (size) reader.get_bytes(reinterpret_cast<unsigned char*>(bytes.data()), std::size_t(size));
    return bytes;
}

// A cursor over a value block or a run of entries, in the file's byte order;
// running out of bytes is the reader's read error.
utils::_byte_cursor cursor_over(const std::string& block, const _reader& reader) {
    return utils::_byte_cursor(utils::as_bytes(block), basic_types::byte_order(reader.get_endianness()),
                               basic_types::impl::throw_read_error);
}

// The stream's position.
std::uint64_t position(_reader& reader) {
    const std::streamoff at = reader->tellg();
    if (at < 0) basic_types::impl::throw_read_error();
    return std::uint64_t(at);
}

std::uint32_t magnitude(std::int32_t v) {
    return v < 0 ? std::uint32_t(0) - std::uint32_t(v) : std::uint32_t(v);
}

_tagbase* make_tag(unsigned id, _tagbase::_tagtype type) {
    switch (type) {
        case _tagbase::BYTE:
        case _tagbase::SHORT:
        case _tagbase::LONG: return new _tag_uint(id, type);
        case _tagbase::ASCII: return new _tag_string(id, type);
        case _tagbase::SBYTE:
        case _tagbase::SSHORT:
        case _tagbase::SLONG: return new _tag_int(id, type);
        case _tagbase::RATIONAL:
        case _tagbase::SRATIONAL: return new _tag_rational(id, type);
        case _tagbase::FLOAT:
        case _tagbase::DOUBLE: return new _tag_double(id, type);
        default: return new _tag_undefined(id, _tagbase::OTHER == type ? type : _tagbase::UNDEFINED);
    }
}

// The NUL-separated strings of an ASCII block (a block without a NUL ends
// at its last byte, an empty block is one empty string), at most max_strings
// of them and max_chars characters together: the strings after the first
// that does not fit are dropped.
std::vector<std::string> split_text(const std::string& block, std::size_t max_strings, std::uint64_t max_chars) {
    std::vector<std::string> strings;
    if (block.empty()) {
        if (max_strings) strings.emplace_back();
        return strings;
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t end = block.find('\0', start);
        if (end == std::string::npos) end = block.size() - 1;  // the last byte ends the field
        if (strings.size() == max_strings || end - start > max_chars) break;
        max_chars -= end - start;
        strings.push_back(block.substr(start, end - start));
        if (end == block.size() - 1) break;
        start = end + 1;
    }
    return strings;
}

}  // namespace

// The ASCII values of a file: each block (by offset and length) is read and
// split once, and every field of it copies those strings. The strings and
// characters the fields keep are bounded: by kMaxTextStrings,
// and by the stream's length plus kSharedValueBytes. A field that would pass
// either keeps the strings that fit (possibly none, which readers take as a
// missing value).
struct _text_record {
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::string>> blocks;  // (offset, size)
    std::uint64_t strings_left;
    std::uint64_t chars_left;

    explicit _text_record(std::uint64_t length) : strings_left(kMaxTextStrings), chars_left(length + kSharedValueBytes) {}

    // The field of count bytes at offset; the reader stands at offset.
    std::vector<std::string> field(_reader& reader, std::uint64_t offset, std::uint64_t count) {
        auto it = blocks.find({offset, count});
        if (it == blocks.end()) {
            std::vector<std::string> split = split_text(
                read_block(reader, count), std::size_t(std::min<std::uint64_t>(kMaxFieldStrings, strings_left)), chars_left);
            it = blocks.emplace(std::pair{offset, count}, std::move(split)).first;
        }
        // The strings that fit what is left. A block is split within what is
        // left when it is first named, so the record never holds more than
        // the fields that copied it.
        std::vector<std::string> kept;
        for (const std::string& s : it->second) {
            if (strings_left == 0 || s.size() > chars_left) break;
            --strings_left;
            chars_left -= s.size();
            kept.push_back(s);
        }
        return kept;
    }
};

// The limits of one reading pass, or of every directory walk of one file:
// the stream's length, the IFDs claimed so far (by position and extent), the
// value blocks read (each distinct block counts once against the stream's
// length) and the nesting of the IFD lists being read.
struct _read_context {
    std::uint64_t length = 0;
    std::map<std::uint64_t, std::uint64_t> ifds;  // start -> end
    std::set<std::pair<std::uint64_t, std::uint64_t>> blocks;  // offset, size
    std::uint64_t value_bytes = 0;
    std::uint64_t shared_value_bytes = 0;
    unsigned depth = 0;
    // The file's ASCII values: this pass's own, or those of the file whose
    // reader it reads through.
    std::optional<_text_record> own_texts;
    _text_record* texts;

    // With file, a pass apart from the file's walks (a single entry or
    // directory at an offset of the caller's choice) that shares the file's
    // ASCII values.
    explicit _read_context(_reader& reader, _read_context* file = nullptr)
        : length(stream_extent(reader).end), texts(file ? file->texts : &own_texts.emplace(length)) {}
    _read_context(const _read_context&) = delete;
    _read_context& operator=(const _read_context&) = delete;

    // Refuses a block that does not lie inside the stream.
    void check_block(std::uint64_t offset, std::uint64_t size) const {
        if (offset > length || size > length - offset) basic_types::impl::throw_read_error();
    }

    // Claims the extent of an IFD: no two IFDs of one pass may overlap, and
    // none is read twice (a chain pointing back at an IFD would never end,
    // and an IFD named from many places would be read again for each).
    void claim_ifd(std::uint64_t start, std::uint64_t size) {
        if (ifds.size() >= kMaxIfds) VOV_IO_FAIL(tr("Malformed TIFF file (too many IFDs)"));
        const std::uint64_t end = start + size;
        auto next = ifds.lower_bound(start);
        if (next != ifds.end() && next->first < end)
            VOV_IO_FAIL(tr("Malformed TIFF file (IFD loop or overlapping IFDs)"));
        if (next != ifds.begin() && std::prev(next)->second > start)
            VOV_IO_FAIL(tr("Malformed TIFF file (IFD loop or overlapping IFDs)"));
        ifds.emplace(start, end);
    }

    // Distinct value blocks of a well-formed file do not share bytes, so
    // together they never need more than the stream holds; a block named
    // again (directories sharing one table) is read again within a bound of
    // its own.
    void charge_values(std::uint64_t offset, std::uint64_t size) {
        if (blocks.emplace(offset, size).second) {
            value_bytes += size;
            if (value_bytes > length) VOV_IO_FAIL(tr("Malformed TIFF file (tag values overlap)"));
        } else {
            shared_value_bytes += size;
            if (shared_value_bytes > std::max(length, kSharedValueBytes))
                VOV_IO_FAIL(tr("Malformed TIFF file (tag values overlap)"));
        }
    }

    // The directory entry under the cursor (12 bytes, from the stream
    // position at) and its value; the stream is left where the value ended.
    std::unique_ptr<_tagbase> read_entry(_reader& reader, utils::_byte_cursor& entry, std::uint64_t at) {
        const unsigned id = entry.u16();
        unsigned code = entry.u16();
        const unsigned count = entry.u32();
        if (code < 1 || code > 12) code = _tagbase::OTHER;
        const auto type = _tagbase::_tagtype(code);

        const std::uint64_t size = _tagbase::_datasize(type, count);
        std::uint64_t offset;
        if (size > 4) {
            offset = entry.u32();
        } else {
            offset = at + 8;  // the inline value, decoded from its place
            entry.skip(4);
        }
        check_block(offset, size);
        if (size > 4) charge_values(offset, size);

        std::unique_ptr<_tagbase> tag(make_tag(id, type));
        tag->dataoffset_ = unsigned(offset);
        tag->depth_ = depth;
        reader->seekg(std::streamoff(offset));
        if (type == _tagbase::ASCII)
            tag->get_string() = texts->field(reader, offset, count);
        else
            tag->_read_data(reader, count);
        return tag;
    }
};

// ---- values ---------------------------------------------------------------

void _tag_uint::_read_data(_reader& reader, unsigned count) {
    const unsigned width = unsigned(_datasize(type_, 1));
    const std::string block = read_block(reader, _datasize(type_, count));
    utils::_byte_cursor cur = cursor_over(block, reader);
    values_.reserve(values_.size() + count);
    for (unsigned k = 0; k < count; ++k) values_.push_back(unsigned(cur.uint(width)));
}

void _tag_int::_read_data(_reader& reader, unsigned count) {
    const std::string block = read_block(reader, _datasize(type_, count));
    utils::_byte_cursor cur = cursor_over(block, reader);
    values_.reserve(values_.size() + count);
    for (unsigned k = 0; k < count; ++k) {
        if (type_ == SBYTE)
            values_.push_back(cur.i8());
        else if (type_ == SSHORT)
            values_.push_back(cur.i16());
        else
            values_.push_back(cur.i32());
    }
}

void _tag_rational::_read_data(_reader& reader, unsigned count) {
    const std::string block = read_block(reader, _datasize(type_, count));
    utils::_byte_cursor cur = cursor_over(block, reader);
    values_.reserve(values_.size() + count);
    for (unsigned k = 0; k < count; ++k) {
        const std::uint32_t n = cur.u32();
        const std::uint32_t d = cur.u32();
        if (type_ == RATIONAL) {
            values_.emplace_back(1, n, d);
        } else {
            const std::int32_t sn = std::int32_t(n), sd = std::int32_t(d);
            const int sign = (sn != 0 && sd != 0 && ((sn < 0) != (sd < 0))) ? -1 : 1;
            values_.emplace_back(sign, magnitude(sn), magnitude(sd));
        }
    }
}

void _tag_double::_read_data(_reader& reader, unsigned count) {
    const std::string block = read_block(reader, _datasize(type_, count));
    utils::_byte_cursor cur = cursor_over(block, reader);
    values_.reserve(values_.size() + count);
    for (unsigned k = 0; k < count; ++k) values_.push_back(type_ == FLOAT ? double(cur.f32()) : cur.f64());
}

void _tag_undefined::_read_data(_reader& reader, unsigned count) { value_ = read_block(reader, count); }

void _tag_string::_read_data(_reader& reader, unsigned count) {
    std::vector<std::string> strings = split_text(read_block(reader, count), kMaxFieldStrings, count);
    values_.insert(values_.end(), std::make_move_iterator(strings.begin()), std::make_move_iterator(strings.end()));
}

// ---- entries and IFDs -------------------------------------------------------

namespace {

// The walks of the file whose reader this is, if it is a file's.
_read_context* file_context(_reader& reader) {
    const auto* file_reader = dynamic_cast<const _tiff_reader*>(&reader);
    return file_reader ? file_reader->walks() : nullptr;
}

}  // namespace

_tagbase* _tagbase::read(_reader& reader) {
    _read_context context(reader, file_context(reader));
    return read(reader, context);
}

_tagbase* _tagbase::read(_reader& reader, _read_context& context) {
    const std::uint64_t at = position(reader);
    const std::string bytes = read_block(reader, 12);
    utils::_byte_cursor entry = cursor_over(bytes, reader);
    std::unique_ptr<_tagbase> tag = context.read_entry(reader, entry, at);
    reader->seekg(std::streamoff(at + 12));
    return tag.release();
}

_ifd::_ifd(_reader& reader) {
    _read_context context(reader, file_context(reader));
    _read(reader, context);
}

_ifd::_ifd(_reader& reader, _read_context& context) { _read(reader, context); }

void _ifd::_read(_reader& reader, _read_context& context) {
    try {
        const std::uint64_t start = position(reader);
        const unsigned count = reader.get_word();
        if (count == 0) VOV_IO_FAIL(tr("Wrong TIFF IFD (tag count == 0)"));
        context.claim_ifd(start, 2 + 12ull * count + 4);
        context.check_block(start, 2 + 12ull * count);
        const std::string bytes = read_block(reader, 12ull * count);
        utils::_byte_cursor entries = cursor_over(bytes, reader);
        for (unsigned k = 0; k < count; ++k)
            _add(context.read_entry(reader, entries, start + 2 + 12ull * k).release());
        reader->seekg(std::streamoff(start + 2 + 12ull * count));
    } catch (...) {
        _cleanup();
        throw;
    }
}

namespace {

// The nesting of the IFD lists being read, for the time of one list.
class nesting {
public:
    nesting(_read_context& context, unsigned depth) : context_(context), outer_(context.depth) {
        context_.depth = depth;
    }
    ~nesting() { context_.depth = outer_; }
    nesting(const nesting&) = delete;
    nesting& operator=(const nesting&) = delete;

private:
    _read_context& context_;
    unsigned outer_;
};

}  // namespace

_ifdlist::_ifdlist(_reader& reader, unsigned offset) {
    if (_read_context* walks = file_context(reader)) {
        _read(reader, offset, *walks);
    } else {
        _read_context context(reader);
        _read(reader, offset, context);
    }
}

_ifdlist::_ifdlist(_reader& reader, unsigned offset, _read_context& context) {
    _read(reader, offset, context);
}

void _ifdlist::_read(_reader& reader, unsigned offset, _read_context& context) {
    try {
        while (offset != 0) {
            reader->seekg(std::streamoff(offset));
            push_back(nullptr);
            back() = new _ifd(reader, context);
            offset = reader.get_dword();
        }
    } catch (...) {
        if (!empty() && back() == nullptr) pop_back();
        _cleanup();
        throw;
    }
}

void _tag_uint::read_ifdlists(_reader& reader) {
    if (lists_read_) return;
    lists_read_ = true;
    std::optional<_read_context> own;
    _read_context* walks = file_context(reader);
    _read_context& context = walks ? *walks : own.emplace(reader);
    if (depth_ >= kMaxIfdDepth) VOV_IO_FAIL(tr("Malformed TIFF file (IFD lists nested too deeply)"));
    const nesting lists(context, depth_ + 1);
    for (unsigned value : values_) {
        lists_.push_back(nullptr);
        try {
            lists_.back() = new _ifdlist(reader, value, context);
        } catch (...) {
            lists_.pop_back();
            throw;
        }
    }
}

// ---- strips -----------------------------------------------------------------

_tag_striped_data::_tag_striped_data(_reader& reader, const _tag_uint& offsets, const _tag_uint& counts)
    : _tag_string(0x10000, ASCII), read_offsets_(&offsets), read_counts_(&counts) {
    _read_data(reader, 0);
}

namespace {
const _tag_uint& strip_tag(const _ifd& ifd, unsigned id, const char* missing) {
    const _tag_uint* tag = dynamic_cast<const _tag_uint*>(&ifd[id]);
    if (!tag) VOV_IO_FAIL(tr(missing));
    return *tag;
}
}  // namespace

_tag_striped_data::_tag_striped_data(_reader& reader, const _ifd& ifd) : _tag_string(0x10000, ASCII) {
    read_offsets_ = &strip_tag(ifd, tags::StripOffsets, "Missing StripOffsets tag");
    read_counts_ = &strip_tag(ifd, tags::StripByteCounts, "Missing StripByteCount tag");
    _read_data(reader, 0);
}

void _tag_striped_data::_read_data(_reader& reader, unsigned) {
    VOV_ASSERT(read_offsets_ && read_counts_);
    const std::vector<unsigned>& offsets = read_offsets_->get_unsigned();
    const std::vector<unsigned>& counts = read_counts_->get_unsigned();
    if (offsets.size() != counts.size())
        VOV_IO_FAIL(tr("StripOffsets and StripByteCount length mismatch"));

    const _read_context context(reader);
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        context.check_block(offsets[k], counts[k]);
        total += counts[k];
    }
    // Strips of a well-formed file do not share bytes.
    if (total > context.length) basic_types::impl::throw_read_error();

    values_.reserve(values_.size() + offsets.size());
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        reader->seekg(std::streamoff(offsets[k]));
        values_.push_back(read_block(reader, counts[k]));
    }
}

// ---- the file ---------------------------------------------------------------

_tifffile::_tifffile(std::istream& stream) : reader_(stream, basic_types::ENDIAN_LITTLE) {
    const unsigned mark = reader_.get_word();
    if (mark == 0x4D4D)
        reader_.set_endianness(basic_types::ENDIAN_BIG);
    else if (mark != 0x4949)
        VOV_IO_FAIL(tr("File is not TIFF (illegal byte order marker)"));
    if (reader_.get_word() != 42) VOV_IO_FAIL(tr("File is not TIFF (invalid signature)"));
    first_offset_ = reader_.get_dword();
    const std::streamoff header_end = stream.tellg();
    if (header_end < 0 || std::uint64_t(first_offset_) < std::uint64_t(header_end))
        VOV_IO_FAIL(tr("Malformed TIFF file (0ifd offset out of range)"));
    walks_ = std::make_unique<_read_context>(reader_);
    reader_.walks_ = walks_.get();
    _ifdlist chain(reader_, first_offset_, *walks_);
    list_.swap(chain);
}

_tifffile::~_tifffile() = default;

}  // namespace vov::io::tiff
