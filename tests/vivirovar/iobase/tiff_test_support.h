/*
 * Provides builders for TIFF test data. A packer appends integers, headers and 12-byte directory
 * entries in one chosen byte order. add and uint_tag attach tags to an IFD. far_buffer is a
 * write-only stream buffer that stores nothing and only tracks a position that starts at a large
 * offset, so a writer can be shown file positions beyond 32 bits without holding any data.
 */
#pragma once
// Helpers shared by the TIFF tests: byte strings, tag builders and a stream
// buffer that pretends to sit far into a file.

#include <cstdint>
#include <initializer_list>
#include <streambuf>
#include <string>
#include <vector>

#include "vivirovar/iobase/tiff.h"
#include "support/files.h"

namespace tiff_test {

using vov_test::bytes;

// Appends numbers in one byte order.
struct packer {
    // True writes big-endian numbers and the "MM" mark; false writes little-endian numbers and
    // "II".
    bool big;
    std::string out;

    packer& u8(unsigned v) {
        out.push_back(char(v));
        return *this;
    }
    packer& u16(unsigned v) {
        if (big) {
            out.push_back(char(v >> 8));
            out.push_back(char(v));
        } else {
            out.push_back(char(v));
            out.push_back(char(v >> 8));
        }
        return *this;
    }
    // Splits the value into two 16-bit halves and puts the high half first only when big; for
    // example, 0x00010002 gives 00 01 00 02 big and 02 00 01 00 little.
    packer& u32(std::uint32_t v) {
        if (big) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
        return *this;
    }
    packer& raw(const std::string& s) {
        out += s;
        return *this;
    }
    // Writes the 8-byte file header: the byte-order mark, the number 42 and the offset of the
    // first IFD.
    packer& header(std::uint32_t first) {
        out += big ? "MM" : "II";
        return u16(42).u32(first);
    }
    packer& entry(unsigned id, unsigned type, std::uint32_t count, std::uint32_t value) {
        return u16(id).u16(type).u32(count).u32(value);
    }
    // An entry whose value field holds the given bytes, left-justified.
    packer& entry_inline(unsigned id, unsigned type, std::uint32_t count, const std::string& value) {
        // Writes the 8 bytes of id, type and count, then the value field, which is always exactly
        // 4 bytes: a shorter value is zero-padded and a longer one is cut to its first 4 bytes by
        // the resize.
        u16(id).u16(type).u32(count);
        std::string field = value;
        field.resize(4, '\0');
        return raw(field);
    }
    std::size_t size() const { return out.size(); }
};

template <class Tag>
Tag* add(vov::io::tiff::_ifd& ifd, Tag* tag) {
    // Returns the same pointer, so the caller can keep using the tag after the IFD has taken it.
    ifd._add(tag);
    return tag;
}

inline vov::io::tiff::_tag_uint* uint_tag(unsigned id, vov::io::tiff::_tagbase::_tagtype type,
                                          std::vector<unsigned> values) {
    auto* t = new vov::io::tiff::_tag_uint(id, type);
    t->get_unsigned() = std::move(values);
    return t;
}

// A write-only stream buffer that keeps only its position, starting far into
// a file; nothing is stored.
class far_buffer : public std::streambuf {
public:
    explicit far_buffer(std::uint64_t start) : pos_(start), end_(start) {}

protected:
    // Counts one byte for any character except eof, and reports success with not_eof so the stream
    // never sees a failed put.
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) advance(1);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        advance(std::uint64_t(n));
        return n;
    }
    // The open mode is ignored. A seek from end is measured from the farthest position reached,
    // not from the start; for example, start 0x100000000 and 4 bytes written, then a seek of 0
    // from cur gives 0x100000004.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        const std::int64_t base = dir == std::ios_base::beg ? 0
                                  : dir == std::ios_base::end ? std::int64_t(end_)
                                                              : std::int64_t(pos_);
        pos_ = std::uint64_t(base + off);
        return pos_type(off_type(pos_));
    }
    pos_type seekpos(pos_type p, std::ios_base::openmode) override {
        pos_ = std::uint64_t(off_type(p));
        return p;
    }

private:
    void advance(std::uint64_t n) {
        pos_ += n;
        // end_ only grows, so seeking back and writing again never moves the end below the
        // farthest byte written.
        if (pos_ > end_) end_ = pos_;
    }
    std::uint64_t pos_;
    std::uint64_t end_;
};

}  // namespace tiff_test
