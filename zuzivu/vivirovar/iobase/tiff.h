#pragma once
// The in-memory model of a TIFF structure: typed tags, image file
// directories (IFDs) and lists of IFDs, shared by the TIFF reader
// (tifffile.h) and the TIFF writer (wtifffile.h).
//
// Tag ids are 16-bit; ids above 0xFFFF are pseudo-tags, objects an IFD holds
// that are never written as directory entries: when the IFD is saved they
// place bulk data (_tag_striped_data, id 0x10000) or further IFD lists
// (_tag_ifds, id 0x10001) and fill the ordinary tags that point at them.
//
// Building a directory for writing:
//
//   auto* ifd = new _ifd;
//   auto* width = new _tag_uint(tags::ImageWidth, _tagbase::LONG);
//   width->get_unsigned().push_back(640);
//   ifd->_add(width);                        // the IFD owns its tags
//   unsigned w = ifd->find_uint(tags::ImageWidth);   // 640
//
// An _ifdlist owns its IFDs, an _ifd its tags and pseudo-tags, a _tag_uint
// the IFD lists it read (read_ifdlists), a _tag_ifds the lists it writes.
// Every error is _brxerror_runtime with a message of the "vov_io" domain.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/task_controller.h"

namespace vov::io::tiff {

using basic_types::_reader;
using basic_types::_writer;

class _ifd;
class _ifdlist;
class _tifflayout;

// Bounds and bookkeeping of one reading pass over a stream; made by the
// reading entry points, opaque to users.
struct _read_context;

// Anything that holds a 32-bit file offset filled in once it is known.
class _offset_provider_itf {
public:
    virtual ~_offset_provider_itf();
    virtual void set_offset(_writer& writer, unsigned offset) = 0;
};

class _tagbase {
public:
    // Field types numbered as in TIFF 6.0; OTHER stands for every type code
    // outside 1..12 met while reading (kept as raw bytes, one per element of
    // the entry's count) and is written back as UNDEFINED.
    enum _tagtype {
        NOTYPE = 0,
        BYTE = 1,
        ASCII = 2,
        SHORT = 3,
        LONG = 4,
        RATIONAL = 5,
        SBYTE = 6,
        UNDEFINED = 7,
        SSHORT = 8,
        SLONG = 9,
        SRATIONAL = 10,
        FLOAT = 11,
        DOUBLE = 12,
        OTHER = 13,
    };

    struct _rational {
        int sign;  // +1 or -1
        unsigned numerator;
        unsigned denominator;

        _rational() : sign(1), numerator(0), denominator(1) {}
        _rational(unsigned n, unsigned d) : sign(1), numerator(n), denominator(d) {}
        _rational(int s, unsigned n, unsigned d) : sign(s), numerator(n), denominator(d) {}
        // numerator * sign / denominator; a zero denominator gives inf or NaN.
        operator double() const { return double(numerator) * sign / double(denominator); }
    };

    _tagbase(unsigned id, _tagtype type);
    _tagbase(const _tagbase&) = delete;
    _tagbase& operator=(const _tagbase&) = delete;

    // Decodes count elements at the reader's position into the container.
    virtual void _read_data(_reader& reader, unsigned count) = 0;
    // Writes the value's bytes at the writer's position.
    virtual void _save_data(_writer& writer, _tifflayout& layout, _task_controller& controller) = 0;
    virtual ~_tagbase();

    // Each class answers the getters of its own container; the others throw
    // "Tag is not of {0} type".
    virtual const std::vector<int>& get_signed() const;
    virtual const std::vector<unsigned>& get_unsigned() const;
    virtual const std::vector<double>& get_double() const;
    virtual const std::vector<_rational>& get_rational() const;
    virtual const std::vector<std::string>& get_string() const;
    virtual const std::string& get_undefined() const;
    virtual const std::vector<_ifdlist*>& get_ifdlists() const;
    virtual std::vector<int>& get_signed();
    virtual std::vector<unsigned>& get_unsigned();
    virtual std::vector<double>& get_double();
    virtual std::vector<_rational>& get_rational();
    virtual std::vector<std::string>& get_string();
    virtual std::string& get_undefined();
    virtual std::vector<_ifdlist*>& get_ifdlists();

    // Reads one IFD list per value (unsigned tags only).
    virtual void read_ifdlists(_reader& reader);

    // The count written into the tag's directory entry.
    virtual unsigned get_size() const = 0;

    unsigned get_id() const { return id_; }
    _tagtype get_type() const { return type_; }
    // Where the value was read from: its block, or the entry's value field.
    unsigned get_dataoffset() const { return dataoffset_; }

    // count times the element size of the type (OTHER counts single bytes).
    static std::uint64_t _datasize(_tagtype type, std::uint64_t count);

    // Reads the directory entry at the reader's position and its value; the
    // stream is left just after the 12-byte entry. The caller owns the tag.
    static _tagbase* read(_reader& reader);
    static _tagbase* read(_reader& reader, _read_context& context);

    // Writes the entry and its value (a pseudo-tag only places its data).
    void save(_writer& writer, _tifflayout& layout, _task_controller& controller);

    [[noreturn]] void _throw_bad_type(const std::string& word) const;
    [[noreturn]] void _throw_not_type(const std::string& word) const;

protected:
    // The reading pass records where each value was read from.
    friend struct _read_context;

    unsigned id_;
    _tagtype type_;
    unsigned dataoffset_ = 0;
    // How deeply the IFD the tag was read in lies in lists of IFD lists
    // (0: a chain read directly).
    unsigned depth_ = 0;
};

// SBYTE, SSHORT, SLONG.
class _tag_int : public _tagbase {
public:
    _tag_int(unsigned id, _tagtype type);
    void _read_data(_reader& reader, unsigned count) override;
    void _save_data(_writer& writer, _tifflayout& layout, _task_controller& controller) override;
    const std::vector<int>& get_signed() const override { return values_; }
    std::vector<int>& get_signed() override { return values_; }
    unsigned get_size() const override;

private:
    std::vector<int> values_;
};

// BYTE, SHORT, LONG; also the holder of offsets to IFD lists.
class _tag_uint : public _tagbase {
public:
    _tag_uint(unsigned id, _tagtype type);
    ~_tag_uint() override;
    void _read_data(_reader& reader, unsigned count) override;
    void _save_data(_writer& writer, _tifflayout& layout, _task_controller& controller) override;
    const std::vector<unsigned>& get_unsigned() const override { return values_; }
    std::vector<unsigned>& get_unsigned() override { return values_; }
    const std::vector<_ifdlist*>& get_ifdlists() const override { return lists_; }
    std::vector<_ifdlist*>& get_ifdlists() override { return lists_; }
    // Reads, once, the IFD list at each value (0 gives an empty list). IFDs
    // of all the lists must not overlap one another. Through the reader of a
    // _tifffile, every IFD of the file is read at most once: an IFD read
    // before (by the chain, or by any tag's lists) is refused as a loop. Lists
    // nest at most kMaxIfdDepth deep.
    void read_ifdlists(_reader& reader) override;
    unsigned get_size() const override;

private:
    std::vector<unsigned> values_;
    std::vector<_ifdlist*> lists_;
    bool lists_read_ = false;
};

// RATIONAL, SRATIONAL.
class _tag_rational : public _tagbase {
public:
    _tag_rational(unsigned id, _tagtype type);
    void _read_data(_reader& reader, unsigned count) override;
    void _save_data(_writer& writer, _tifflayout& layout, _task_controller& controller) override;
    const std::vector<_rational>& get_rational() const override { return values_; }
    std::vector<_rational>& get_rational() override { return values_; }
    unsigned get_size() const override;

private:
    std::vector<_rational> values_;
};

// FLOAT, DOUBLE; FLOAT values are held widened to double.
class _tag_double : public _tagbase {
public:
    _tag_double(unsigned id, _tagtype type);
    void _read_data(_reader& reader, unsigned count) override;
    void _save_data(_writer& writer, _tifflayout& layout, _task_controller& controller) override;
    const std::vector<double>& get_double() const override { return values_; }
    std::vector<double>& get_double() override { return values_; }
    unsigned get_size() const override;

private:
    std::vector<double> values_;
};

// ASCII: one string per NUL-terminated string of the field.
class _tag_string : public _tagbase {
public:
    _tag_string(unsigned id, _tagtype type);
    void _read_data(_reader& reader, unsigned count) override;
    void _save_data(_writer& writer, _tifflayout& layout, _task_controller& controller) override;
    const std::vector<std::string>& get_string() const override { return values_; }
    std::vector<std::string>& get_string() override { return values_; }
    // The sum over the strings of (length + 1).
    unsigned get_size() const override;

protected:
    std::vector<std::string> values_;
};

// UNDEFINED and unknown types: the raw bytes.
class _tag_undefined : public _tagbase {
public:
    _tag_undefined(unsigned id, _tagtype type);
    void _read_data(_reader& reader, unsigned count) override;
    void _save_data(_writer& writer, _tifflayout& layout, _task_controller& controller) override;
    const std::string& get_undefined() const override { return value_; }
    std::string& get_undefined() override { return value_; }
    unsigned get_size() const override;

private:
    std::string value_;
};

class _tag_pseudotag {
public:
    virtual ~_tag_pseudotag();
};

// Strips of one length made while the file is written: the writer asks for
// them band by band through two buffers it keeps for the whole pass, and
// writes each band while the next one is filled on the library's pool (one
// fill at a time, each on whichever thread the pool gives it).
class _strip_band_source_itf {
public:
    virtual ~_strip_band_source_itf();
    // The most strips one band holds (at least 1).
    virtual unsigned band_strips() const = 0;
    // Writes strips [first, first + n) at out, one after another, each at
    // the writer's stride (the length rounded up to 4 bytes). The bytes past
    // each strip's length are zero and must stay so.
    virtual void fill(unsigned first, unsigned n, unsigned char* out) = 0;
};

// Bulk data in strips (id 0x10000): one string of raw bytes per strip, and
// the pair of unsigned tags that hold the strips' offsets and byte counts.
class _tag_striped_data : public _tag_string, public _tag_pseudotag {
public:
    // For writing: the strips appended to get_string() are placed after the
    // IFD when it is saved, and their offsets and lengths appended to the
    // two tags (which the caller adds to the same IFD).
    _tag_striped_data(_tag_uint& offsets, _tag_uint& counts);
    // For writing strips made during the save: `count` strips of `length`
    // bytes each, from the source (kept by reference), placed in its place
    // of the IFD as the strips of get_string() would be.
    _tag_striped_data(_tag_uint& offsets, _tag_uint& counts, unsigned count, unsigned length,
                      _strip_band_source_itf& source);
    // For reading: the strips named by the two tags.
    _tag_striped_data(_reader& reader, const _tag_uint& offsets, const _tag_uint& counts);
    // For reading: the strips of the IFD's StripOffsets and StripByteCounts.
    _tag_striped_data(_reader& reader, const _ifd& ifd);

    void _read_data(_reader& reader, unsigned count) override;
    void _save_data(_writer& writer, _tifflayout& layout, _task_controller& controller) override;
    // The total length of the strips.
    unsigned get_size() const override;

private:
    void put_bands(_writer& writer, _task_controller& controller);

    _tag_uint* offsets_ = nullptr;
    _tag_uint* counts_ = nullptr;
    _strip_band_source_itf* source_ = nullptr;
    unsigned source_count_ = 0;
    unsigned source_length_ = 0;
    const _tag_uint* read_offsets_ = nullptr;
    const _tag_uint* read_counts_ = nullptr;
};

// IFD lists to write (id 0x10001): the position of the first IFD of each
// list goes into the holder, an unsigned tag of the same IFD; an empty list
// is recorded as 0.
class _tag_ifds : public _tagbase {
public:
    explicit _tag_ifds(_tag_uint& holder);
    ~_tag_ifds() override;
    // Exists only for writing: reading does nothing.
    void _read_data(_reader& reader, unsigned count) override;
    void _save_data(_writer& writer, _tifflayout& layout, _task_controller& controller) override;
    const std::vector<_ifdlist*>& get_ifdlists() const override { return lists_; }
    std::vector<_ifdlist*>& get_ifdlists() override { return lists_; }
    unsigned get_size() const override;

private:
    std::vector<_ifdlist*> lists_;
    _tag_uint& holder_;
};

// One image file directory.
class _ifd : public _offset_provider_itf {
public:
    using tag_map = std::map<unsigned, _tagbase*>;

    // An empty IFD, for writing.
    _ifd();
    // Reads the IFD at the reader's position (count and entries; the next-IFD
    // offset is left unread).
    explicit _ifd(_reader& reader);
    _ifd(_reader& reader, _read_context& context);
    _ifd(const _ifd&) = delete;
    _ifd& operator=(const _ifd&) = delete;
    ~_ifd() override;

    // Takes the tag over. An ordinary tag replaces (and deletes) one of the
    // same id; a pseudo-tag is appended to the pseudo-tags.
    void _add(_tagbase* tag);

    // The tag of the id; "Tag {0} is not found" when missing.
    const _tagbase& find_tag(unsigned id) const;
    _tagbase& find_tag(unsigned id);
    const _tagbase& operator[](unsigned id) const { return find_tag(id); }
    _tagbase& operator[](unsigned id) { return find_tag(id); }

    // The single value of an unsigned tag; "Tag has multiple values" unless
    // it holds exactly one.
    unsigned find_uint(unsigned id) const;
    // The same, or the default when that fails for any reason.
    unsigned find_uint(unsigned id, unsigned default_value) const;

    // The ordinary tags by ascending id.
    const tag_map& operator*() const { return tags_; }
    tag_map& operator*() { return tags_; }
    const tag_map* operator->() const { return &tags_; }
    tag_map* operator->() { return &tags_; }

    const std::vector<_tagbase*>& pseudotags() const { return pseudotags_; }

    // Deletes every tag and pseudo-tag.
    void _cleanup();

    // Writes the IFD at the stream's position; previous receives its position.
    void save(_writer& writer, _tifflayout& layout, _offset_provider_itf& previous,
              _task_controller& controller);
    // Patches this IFD's next-IFD field (after it was saved).
    void set_offset(_writer& writer, unsigned offset) override;

private:
    void _read(_reader& reader, _read_context& context);

    tag_map tags_;
    std::vector<_tagbase*> pseudotags_;
    std::int64_t next_field_ = -1;
};

// A list of IFDs, owned.
class _ifdlist : public std::vector<_ifd*> {
public:
    _ifdlist();
    // The chain of IFDs starting at offset (0: an empty list). A chain that
    // comes back to an IFD read before, or whose IFDs overlap, is malformed;
    // through the reader of a _tifffile, so is one that reaches an IFD the
    // file's other walks read.
    _ifdlist(_reader& reader, unsigned offset);
    _ifdlist(_reader& reader, unsigned offset, _read_context& context);
    _ifdlist(const _ifdlist&) = delete;
    _ifdlist& operator=(const _ifdlist&) = delete;
    virtual ~_ifdlist();

    void _cleanup();

    void save(_writer& writer, _tifflayout& layout, _offset_provider_itf& previous,
              _task_controller& controller);

private:
    void _read(_reader& reader, unsigned offset, _read_context& context);
};

}  // namespace vov::io::tiff
