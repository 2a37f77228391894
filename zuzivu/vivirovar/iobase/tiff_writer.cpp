// Writing of the TIFF model to a stream.

#include <algorithm>
#include <memory>
#include <vector>

#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/iobase/tiff.h"
#include "vivirovar/iobase/wtifffile.h"
#include "vivirovar/utils/band_pipeline.h"

namespace vov::io::tiff {

constexpr const char* kSource = G_TIFF_SOURCE;

namespace {

// The largest value a four-byte TIFF offset field can hold; no byte of the file may lie past it.
constexpr std::uint64_t kMaxOffset = 0xFFFFFFFFull;

[[noreturn]] void too_large() {
    VOV_IO_FAIL(tr("TIFF file too large (offsets beyond 4 GiB)"));
}

// The stream's position as a TIFF offset.
unsigned tell32(_writer& writer) {
    // tellp returns -1 when the position is unknown, which counts as a write error; a position
    // past kMaxOffset could not be stored in an offset field.
    const std::streamoff pos = writer->tellp();
    if (pos < 0) basic_types::impl::throw_write_error();
    if (std::uint64_t(pos) > kMaxOffset) too_large();
    return unsigned(pos);
}

void seek(_writer& writer, std::uint64_t pos) { writer->seekp(std::streamoff(pos)); }

void put_zeros(_writer& writer, std::uint64_t n) {
    // Zeros go out in blocks of at most 4096 bytes from one static buffer: n = 10000 writes 4096,
    // 4096 and 1808.
    static const unsigned char zeros[4096] = {};
    while (n > 0) {
        const std::uint64_t m = std::min<std::uint64_t>(n, sizeof zeros);
        writer.put_bytes(zeros, std::size_t(m));
        n -= m;
    }
}

// Rounds up to a multiple of 4, the word boundary at which TIFF values begin: 5 gives 8, 8 stays
// 8, 0 stays 0.
std::uint64_t pad4(std::uint64_t n) { return (n + 3) & ~std::uint64_t(3); }

}  // namespace

// ---- layout -----------------------------------------------------------------

void _tifflayout::check(std::uint64_t n) const {
    // The sum is taken in 64 bits, so an offset near the limit plus a large n cannot wrap past the
    // test.
    if (std::uint64_t(offset_) + n > kMaxOffset) too_large();
}

// Reserves n bytes at the layout's offset and extends a shorter stream with zeros so later seeks
// into the region land inside the file, then restores the write position: offset_ 100, n 30 and a
// stream ending at 110 append 20 zeros and leave offset_ at 130.
void _tifflayout::advance(_writer& writer, unsigned long n) {
    check(n);
    const std::uint64_t target = std::uint64_t(offset_) + n;
    const std::streamoff pos = writer->tellp();
    writer->seekp(0, std::ios::end);
    const std::streamoff end = writer->tellp();
    if (pos < 0 || end < 0) basic_types::impl::throw_write_error();
    if (std::uint64_t(end) < target) put_zeros(writer, target - std::uint64_t(end));
    offset_ = unsigned(target);
    writer->seekp(pos);
}

// ---- values -----------------------------------------------------------------

void _tag_uint::_save_data(_writer& writer, _tifflayout&, _task_controller& controller) {
    switch (type_) {
        case BYTE: {
            const std::vector<unsigned char> out(values_.begin(), values_.end());
            writer.put_bytes(out.data(), out.size());
            break;
        }
        case SHORT: {
            const std::vector<unsigned short> out(values_.begin(), values_.end());
            writer.put_words(out.data(), out.size());
            break;
        }
        default: writer.put_dwords(values_.data(), values_.size()); break;
    }
    controller.report_progress(1.0f);
}

void _tag_int::_save_data(_writer& writer, _tifflayout&, _task_controller& controller) {
    switch (type_) {
        case SBYTE: {
            // Signed values are narrowed by conversion to the unsigned type, which keeps their
            // two's-complement bits: -1 becomes the byte 0xFF, -2 the word 0xFFFE.
            const std::vector<unsigned char> out(values_.begin(), values_.end());
            writer.put_bytes(out.data(), out.size());
            break;
        }
        case SSHORT: {
            const std::vector<unsigned short> out(values_.begin(), values_.end());
            writer.put_words(out.data(), out.size());
            break;
        }
        default: writer.put_longs(values_.data(), values_.size()); break;
    }
    controller.report_progress(1.0f);
}

void _tag_rational::_save_data(_writer& writer, _tifflayout&, _task_controller& controller) {
    for (const _rational& r : values_) {
        if (type_ == RATIONAL) {
            writer.put_dword(r.numerator).put_dword(r.denominator);
        } else {
            // The sign is kept apart from the numerator: numerator 3 with a negative sign gives n
            // = -3, written as 0xFFFFFFFD.
            const std::int64_t n = std::int64_t(r.numerator) * (r.sign < 0 ? -1 : 1);
            writer.put_dword(std::uint32_t(n)).put_dword(r.denominator);
        }
    }
    controller.report_progress(1.0f);
}

void _tag_double::_save_data(_writer& writer, _tifflayout&, _task_controller& controller) {
    if (type_ == FLOAT) {
        std::vector<float> out(values_.begin(), values_.end());
        writer.put_floats(out.data(), out.size());
    } else {
        writer.put_doubles(values_.data(), values_.size());
    }
    controller.report_progress(1.0f);
}

void _tag_undefined::_save_data(_writer& writer, _tifflayout&, _task_controller& controller) {
    writer.put_bytes(reinterpret_cast<const unsigned char*>(value_.data()), value_.size());
    controller.report_progress(1.0f);
}

void _tag_string::_save_data(_writer& writer, _tifflayout&, _task_controller& controller) {
    // One tick per string; each string is followed by a NUL, so {"ab", "c"} writes the five bytes
    // a, b, NUL, c, NUL.
    _task_controller_tickable ticks(controller, int(values_.size()));
    for (const std::string& s : values_) {
        ticks.tick();
        writer.put_bytes(reinterpret_cast<const unsigned char*>(s.data()), s.size()).put_byte(0);
    }
}

// Every strip at the next offset, padded with zeros to 4 bytes, whether
// held in get_string() or made by the source during the save: the whole is
// refused before a byte of it is written, and the offsets and byte counts
// are recorded before the bytes go out.
void _tag_striped_data::_save_data(_writer& writer, _tifflayout& layout, _task_controller& controller) {
    VOV_ASSERT(offsets_ && counts_);
    // With a source, each of its source_count_ strips has source_length_ bytes; without one, the
    // strips are the held strings.
    const unsigned n = source_ ? source_count_ : unsigned(values_.size());
    const auto length = [&](unsigned k) -> std::uint64_t {
        return source_ ? source_length_ : values_[k].size();
    };
    std::uint64_t total = 0;
    // Padded total: strips of 5 and 8 bytes take 8 + 8 = 16 bytes.
    for (unsigned k = 0; k < n; ++k) total += pad4(length(k));
    layout.check(total);
    if (n == 0) return;
    std::vector<unsigned>& offsets = offsets_->get_unsigned();
    std::vector<unsigned>& counts = counts_->get_unsigned();
    offsets.reserve(offsets.size() + n);
    counts.reserve(counts.size() + n);
    const unsigned start = layout.get();
    std::uint64_t at = start;
    // Offsets step by padded lengths, while counts keep the true ones: from start 200 with strips
    // of 5 and 8 bytes, the offsets are 200 and 208 and the counts 5 and 8, appended after any
    // values the tags already hold.
    for (unsigned k = 0; k < n; ++k) {
        offsets.push_back(unsigned(at));
        counts.push_back(unsigned(length(k)));
        at += pad4(length(k));
    }
    seek(writer, start);
    if (source_) {
        put_bands(writer, controller);
    } else {
        _task_controller_tickable ticks(controller, int(n));
        for (const std::string& strip : values_) {
            ticks.tick();
            writer.put_bytes(reinterpret_cast<const unsigned char*>(strip.data()), strip.size());
            put_zeros(writer, pad4(strip.size()) - strip.size());
        }
    }
    // The strips already reach start + total, so advance pads nothing here; it moves the layout
    // past them and returns the write position to where the strips ended.
    layout.advance(writer, (unsigned long)total);
}

// The source's strips band by band through two buffers: the next band is
// filled on the pool while the one before goes out.
void _tag_striped_data::put_bands(_writer& writer, _task_controller& controller) {
    // Each strip takes its padded length in a band buffer, so a band of n strips goes out as
    // stride * n bytes with its padding in place.
    const std::size_t stride = std::size_t(pad4(source_length_));
    // Zeroed once: the source writes the strips and leaves the padding alone.
    utils::_band_buffers buffers(int(source_count_), int(std::min(source_->band_strips(), source_count_)), stride);
    utils::pipeline_bands(
        buffers, utils::_band_side::SECOND_ON_CALLER,
        [&](int first, int n, unsigned char* band) { source_->fill(unsigned(first), unsigned(n), band); },
        [&](int first, int n, unsigned char* band) {
            writer.put_bytes(band, stride * unsigned(n));
            // Progress is the share of strips written: after the band of strips 0 to 3 out of 10,
            // it is 0.4.
            controller.report_progress(float(first + n) / float(source_count_));
        });
}

void _tag_ifds::_save_data(_writer& writer, _tifflayout& layout, _task_controller& controller) {
    std::vector<unsigned>& positions = holder_.get_unsigned();
    // Cleared first, so the holder ends with exactly one offset per list, in list order.
    positions.clear();
    const int k_count = int(lists_.size());
    for (int k = 0; k < k_count; ++k) {
        // Stays 0 for an empty list, which a reader takes as "no IFD".
        _offset_record_uint32 record(0);
        seek(writer, layout.get());
        _task_controller_scaled part(controller, k, k_count);
        // Saving the list sets record, through set_offset, to the offset of the list's first IFD.
        lists_[std::size_t(k)]->save(writer, layout, record, part);
        positions.push_back(record.get());
    }
}

// ---- entries, IFDs, lists ---------------------------------------------------

void _tagbase::save(_writer& writer, _tifflayout& layout, _task_controller& controller) {
    const std::streamoff p = writer->tellp();
    if (p < 0) basic_types::impl::throw_write_error();
    // Tags numbered above 0xFFFF cannot be stored in an entry: only their data is written, and the
    // position returns to p so the IFD's entry slots stay untouched.
    if (id_ > 0xFFFF) {
        _save_data(writer, layout, controller);
        writer->seekp(p);
        return;
    }
    const unsigned count = get_size();
    // Bytes of a type this library does not know go out as UNDEFINED: TIFF
    // readers take code 13 for IFD offsets of 4 bytes each, which these
    // bytes are not.
    const _tagtype written = type_ == OTHER ? UNDEFINED : type_;
    // The entry takes 12 bytes: a two-byte tag, a two-byte type, a four-byte count and a four-byte
    // value field.
    writer.put_word((unsigned short)id_).put_word((unsigned short)written).put_dword(count);
    const std::uint64_t size = _datasize(type_, count);
    const std::uint64_t padded = pad4(size);
    // Data of more than 4 bytes goes out of line: the value field holds the layout's offset, where
    // the padded size is reserved; three SHORTs (6 bytes) reserve 8, while two SHORTs (4 bytes)
    // stay inline.
    if (size > 4) {
        layout.check(padded);
        writer.put_dword(layout.get());
        seek(writer, layout.get());
        layout.advance(writer, (unsigned long)padded);
    }
    _save_data(writer, layout, controller);
    put_zeros(writer, padded - size);
    writer->seekp(p + 12);
}

void _ifd::save(_writer& writer, _tifflayout& layout, _offset_provider_itf& previous,
                _task_controller& controller) {
    if (tags_.size() > 0xFFFF) VOV_IO_FAIL(tr("Too many tags in a TIFF IFD"));
    const unsigned n = unsigned(tags_.size());
    // The writer stands at the layout's offset here. The IFD's own offset goes to previous (the
    // header, the IFD before it or a list's record) before any of the IFD is written.
    previous.set_offset(writer, tell32(writer));
    // Reserves the count word, 12 bytes per entry and the next-IFD field: 3 tags take 2 + 36 + 4 =
    // 42 bytes.
    layout.advance(writer, 12ul * n + 6);
    writer.put_word((unsigned short)n);

    const int m = int(n + pseudotags_.size());
    int j = 0;
    for (_tagbase* tag : pseudotags_) {
        _task_controller_scaled part(controller, j++, m);
        tag->save(writer, layout, part);
    }
    for (auto& entry : tags_) {
        _task_controller_scaled part(controller, j++, m);
        entry.second->save(writer, layout, part);
    }
    // The next-IFD field is written as 0, which ends the chain. Its position is kept so set_offset
    // can point it at a following IFD.
    next_field_ = tell32(writer);
    writer.put_dword(0);
}

void _ifd::set_offset(_writer& writer, unsigned offset) {
    VOV_ASSERT(next_field_ >= 0);
    const std::streamoff p = writer->tellp();
    seek(writer, std::uint64_t(next_field_));
    writer.put_dword(offset);
    writer->seekp(p);
}

void _ifdlist::save(_writer& writer, _tifflayout& layout, _offset_provider_itf& previous,
                    _task_controller& controller) {
    // Chains the IFDs: the first IFD's offset goes to previous, and each later one's goes into the
    // next-IFD field of the IFD saved before it.
    const int count = int(size());
    _offset_provider_itf* before = &previous;
    for (int i = 0; i < count; ++i) {
        _task_controller_scaled part(controller, i, count);
        seek(writer, layout.get());
        _ifd* ifd = (*this)[std::size_t(i)];
        ifd->save(writer, layout, *before, part);
        before = ifd;
    }
}

// ---- the file ---------------------------------------------------------------

_wtifffile::_wtifffile() = default;
_wtifffile::~_wtifffile() = default;

void _wtifffile::save(_writer& writer, _task_controller& controller) {
    // Byte-order mark: II for little-endian, MM for big-endian. Both bytes of each word are equal,
    // so it reads the same in either order.
    writer.put_word(writer.get_endianness() == basic_types::ENDIAN_BIG ? 0x4D4D : 0x4949);
    writer.put_word(42);
    // Offset 4 holds the first IFD's offset, written as 0 here and patched through set_offset when
    // that IFD is saved; the layout starts at 8, after the header.
    header_field_ = tell32(writer);
    writer.put_dword(0);
    _tifflayout layout(tell32(writer));
    list_.save(writer, layout, *this, controller);
}

void _wtifffile::save(_writer& writer) { save(writer, g_task_controller_dummy); }

void _wtifffile::set_offset(_writer& writer, unsigned offset) {
    VOV_ASSERT(header_field_ >= 0);
    const std::streamoff p = writer->tellp();
    seek(writer, std::uint64_t(header_field_));
    writer.put_dword(offset);
    writer->seekp(p);
}

}  // namespace vov::io::tiff
