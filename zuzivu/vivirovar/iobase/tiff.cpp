/*
 * Implements the parts of the TIFF model shared by reading and writing: type checks when a tag is
 * built, the entry count each tag writes, getters that fail by default, and the ownership by which
 * lists, IFDs and tags delete what they hold. An _ifd keeps ordinary tags in a map by id and
 * pseudo-tags above 0xFFFF in a separate vector, so lookups by id never see the pseudo-tags.
 */
#include "vivirovar/iobase/tiff.h"

#include <memory>

#include "vivirovar/iobase/io_errors.h"

namespace vov::io::tiff {

constexpr const char* kSource = G_TIFF_SOURCE;

namespace {

// Element size in bytes per type code, read only by _datasize.
constexpr unsigned kElementSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 1};

[[noreturn]] void throw_not_type(const std::string& word) {
    VOV_IO_FAIL(utils::_mformat(tr("Tag is not of {0} type")) % tr(word.c_str()));
}

bool type_in(_tagbase::_tagtype type, std::initializer_list<_tagbase::_tagtype> accepted) {
    for (auto a : accepted)
        if (a == type) return true;
    return false;
}

// A directory entry's count field is 32 bits: a size above 4,294,967,295 fails instead of
// wrapping.
unsigned count32(std::size_t n) {
    if (n > 0xFFFFFFFFu) VOV_IO_FAIL(tr("Too many values in a TIFF tag"));
    return unsigned(n);
}

}  // namespace

_offset_provider_itf::~_offset_provider_itf() = default;
_tag_pseudotag::~_tag_pseudotag() = default;
_strip_band_source_itf::~_strip_band_source_itf() = default;

_tagbase::_tagbase(unsigned id, _tagtype type) : id_(id), type_(type) {}
_tagbase::~_tagbase() = default;

std::uint64_t _tagbase::_datasize(_tagtype type, std::uint64_t count) {
    const unsigned code = unsigned(type);
    // A code past the table counts one byte per element, so 5 elements of such a code take 5
    // bytes.
    const unsigned size = code < sizeof kElementSize / sizeof kElementSize[0] ? kElementSize[code] : 1;
    return count * size;
}

void _tagbase::_throw_bad_type(const std::string& word) const {
    VOV_IO_FAIL(utils::_mformat(tr("This tag can be {0} type only")) % tr(word.c_str()));
}

void _tagbase::_throw_not_type(const std::string& word) const { throw_not_type(word); }

// None of these returns: _throw_not_type is [[noreturn]], and each tag class overrides only the
// getters of its own container.
const std::vector<int>& _tagbase::get_signed() const { _throw_not_type("signed"); }
const std::vector<unsigned>& _tagbase::get_unsigned() const { _throw_not_type("unsigned"); }
const std::vector<double>& _tagbase::get_double() const { _throw_not_type("float"); }
const std::vector<_tagbase::_rational>& _tagbase::get_rational() const { _throw_not_type("rational"); }
const std::vector<std::string>& _tagbase::get_string() const { _throw_not_type("string"); }
const std::string& _tagbase::get_undefined() const { _throw_not_type("undefined"); }
const std::vector<_ifdlist*>& _tagbase::get_ifdlists() const { _throw_not_type("ifdlist"); }
std::vector<int>& _tagbase::get_signed() { _throw_not_type("signed"); }
std::vector<unsigned>& _tagbase::get_unsigned() { _throw_not_type("unsigned"); }
std::vector<double>& _tagbase::get_double() { _throw_not_type("float"); }
std::vector<_tagbase::_rational>& _tagbase::get_rational() { _throw_not_type("rational"); }
std::vector<std::string>& _tagbase::get_string() { _throw_not_type("string"); }
std::string& _tagbase::get_undefined() { _throw_not_type("undefined"); }
std::vector<_ifdlist*>& _tagbase::get_ifdlists() { _throw_not_type("ifdlist"); }
void _tagbase::read_ifdlists(_reader&) { _throw_not_type("ifdlist"); }

_tag_int::_tag_int(unsigned id, _tagtype type) : _tagbase(id, type) {
    // The declared type must suit the container; a mismatch fails here, before any value is
    // stored.
    if (!type_in(type, {SBYTE, SSHORT, SLONG})) _throw_bad_type("signed");
}
unsigned _tag_int::get_size() const { return count32(values_.size()); }

_tag_uint::_tag_uint(unsigned id, _tagtype type) : _tagbase(id, type) {
    if (!type_in(type, {BYTE, SHORT, LONG})) _throw_bad_type("unsigned");
}
_tag_uint::~_tag_uint() {
    // The IFD lists read through read_ifdlists belong to the tag.
    for (_ifdlist* list : lists_) delete list;
}
unsigned _tag_uint::get_size() const { return count32(values_.size()); }

_tag_rational::_tag_rational(unsigned id, _tagtype type) : _tagbase(id, type) {
    if (!type_in(type, {RATIONAL, SRATIONAL})) _throw_bad_type("rational");
}
unsigned _tag_rational::get_size() const { return count32(values_.size()); }

_tag_double::_tag_double(unsigned id, _tagtype type) : _tagbase(id, type) {
    if (!type_in(type, {FLOAT, DOUBLE})) _throw_bad_type("float");
}
unsigned _tag_double::get_size() const { return count32(values_.size()); }

_tag_string::_tag_string(unsigned id, _tagtype type) : _tagbase(id, type) {
    if (type != ASCII) _throw_bad_type("string");
}
unsigned _tag_string::get_size() const {
    std::uint64_t total = 0;
    // One byte more per string for its NUL: {"ab", "c"} counts 3 + 2 = 5.
    for (const std::string& s : values_) total += s.size() + 1;
    return count32(total);
}

_tag_undefined::_tag_undefined(unsigned id, _tagtype type) : _tagbase(id, type) {
    if (!type_in(type, {UNDEFINED, OTHER})) _throw_bad_type("undefined");
}
unsigned _tag_undefined::get_size() const { return count32(value_.size()); }

// The id above 0xFFFF makes _ifd::_add keep it as a pseudo-tag, never as a directory entry.
_tag_striped_data::_tag_striped_data(_tag_uint& offsets, _tag_uint& counts)
    : _tag_string(0x10000, ASCII), offsets_(&offsets), counts_(&counts) {}

_tag_striped_data::_tag_striped_data(_tag_uint& offsets, _tag_uint& counts, unsigned count, unsigned length,
                                     _strip_band_source_itf& source)
    : _tag_string(0x10000, ASCII), offsets_(&offsets), counts_(&counts), source_(&source),
      source_count_(count), source_length_(length) {}

unsigned _tag_striped_data::get_size() const {
    // Strips made during the save are not held in values_: 10 strips of 4096 bytes count 40960.
    // Stored strips add no NUL, unlike _tag_string.
    if (source_) return count32(std::uint64_t(source_count_) * source_length_);
    std::uint64_t total = 0;
    for (const std::string& s : values_) total += s.size();
    return count32(total);
}

// Also a pseudo-tag id; the holder is kept by reference, not owned.
_tag_ifds::_tag_ifds(_tag_uint& holder) : _tagbase(0x10001, LONG), holder_(holder) {}
_tag_ifds::~_tag_ifds() {
    for (_ifdlist* list : lists_) delete list;
}
void _tag_ifds::_read_data(_reader&, unsigned) {
    // Only ever written: there is nothing to decode.
}
unsigned _tag_ifds::get_size() const { return count32(lists_.size()); }

_ifd::_ifd() = default;

_ifd::~_ifd() { _cleanup(); }

// The containers are cleared after deleting, so a later call or the destructor deletes nothing
// twice.
void _ifd::_cleanup() {
    for (auto& entry : tags_) delete entry.second;
    tags_.clear();
    for (_tagbase* tag : pseudotags_) delete tag;
    pseudotags_.clear();
}

void _ifd::_add(_tagbase* tag) {
    // Owned from the start, so the tag is deleted if storing it throws; a null tag is ignored.
    std::unique_ptr<_tagbase> owned(tag);
    if (!tag) return;
    if (tag->get_id() > 0xFFFF) {
        pseudotags_.push_back(tag);
        owned.release();
        return;
    }
    // operator[] makes a null slot for a new id, and deleting null does nothing; an existing tag
    // of that id is deleted and replaced.
    _tagbase*& slot = tags_[tag->get_id()];
    delete slot;
    slot = owned.release();
}

const _tagbase& _ifd::find_tag(unsigned id) const {
    const auto it = tags_.find(id);
    if (it == tags_.end()) VOV_IO_FAIL(utils::_mformat(tr("Tag {0} is not found")) %= id);
    return *it->second;
}

_tagbase& _ifd::find_tag(unsigned id) {
    return const_cast<_tagbase&>(static_cast<const _ifd&>(*this).find_tag(id));
}

unsigned _ifd::find_uint(unsigned id) const {
    // A tag of another container throws from get_unsigned before the count is checked.
    const std::vector<unsigned>& values = find_tag(id).get_unsigned();
    if (values.size() != 1) VOV_IO_FAIL(tr("Tag has multiple values"));
    return values.front();
}

unsigned _ifd::find_uint(unsigned id, unsigned default_value) const {
    // Any std::exception from the lookup, whether a missing tag, another type or a count other
    // than one, yields the default.
    try {
        return find_uint(id);
    } catch (const std::exception&) {
        return default_value;
    }
}

_ifdlist::_ifdlist() = default;

_ifdlist::~_ifdlist() { _cleanup(); }

void _ifdlist::_cleanup() {
    // Deletes each IFD it holds, then empties the vector so the destructor finds nothing left.
    for (_ifd* ifd : *this) delete ifd;
    clear();
}

}  // namespace vov::io::tiff
