/*
 * Opens both stream kinds through open_buffer, which converts the name with zorfstream::wcs2mbs
 * and turns every failure (an unencodable name or a refused open) into failbit rather than an
 * exception. Each stream owns its buffer and installs it with init in the default constructor,
 * which the naming constructors delegate to. The input stream also records its name, which
 * stream_name reports for messages.
 */
#include "vivirovar/iobase/zorfstream.h"

#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/utils/charconv.h"

namespace vov::io {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/iobase/zorfstream";
}  // namespace

std::string zorfstream::wcs2mbs(const std::wstring& name) {
    // A NUL inside the name is refused as well, because the system reads the narrow name only up
    // to its first NUL byte and would open a shorter name.
    const std::string narrow = utils::_charconv::wcs2mbs(name);
    // Unencodable characters come back as '?': a decoded form that differs
    // from the name means the system would see another name.
    if (name.find(L'\0') != std::wstring::npos || utils::_charconv::mbs2wcs(narrow) != name)
        VOV_IO_FAIL(utils::_mformat("Can''t encode file name ''{0}'' in the current locale") %
                    utils::_charconv::wcs2utf8(name));
    return narrow;
}

std::string stream_name(const std::istream& stream) {
    // A pointer dynamic_cast yields null instead of throwing for any other stream, which gives the
    // empty name.
    const auto* file = dynamic_cast<const _basic_zorifstream*>(&stream);
    return file ? utils::_charconv::wcs2utf8(file->name()) : std::string();
}

_basic_zorfilebuf::~_basic_zorfilebuf() = default;

namespace {

// Opens the buffer; failbit on the stream when that fails.
void open_buffer(std::basic_ios<char>& stream, _basic_zorfilebuf& buffer, const std::wstring& name,
                 std::ios_base::openmode mode) {
    std::string narrow;
    try {
        narrow = zorfstream::wcs2mbs(name);
    } catch (const _brxerror_runtime&) {
        // Catching here keeps the promise that opening never throws.
        stream.setstate(std::ios_base::failbit);
        return;
    }
    // Success clears the state, so a stream that failed an earlier open can be opened again.
    if (!buffer.open(narrow, mode))
        stream.setstate(std::ios_base::failbit);
    else
        stream.clear();
}

}  // namespace

_basic_zorifstream::_basic_zorifstream()
    : std::basic_istream<char>(nullptr), buffer_(std::make_unique<_basic_zorfilebuf>()) {
    init(buffer_.get());
}

_basic_zorifstream::_basic_zorifstream(const std::wstring& name, std::ios_base::openmode mode)
    : _basic_zorifstream() {
    open(name, mode);
}

_basic_zorifstream::~_basic_zorifstream() = default;

void _basic_zorifstream::open(const std::wstring& name, std::ios_base::openmode mode) {
    // Recorded before opening, so a failed open still names the file in messages.
    name_ = name;
    open_buffer(*this, *buffer_, name, mode | std::ios_base::in);
}

bool _basic_zorifstream::is_open() const { return buffer_->is_open(); }

void _basic_zorifstream::close() {
    // The buffer's close returns null when flushing or closing fails.
    if (!buffer_->close()) setstate(std::ios_base::failbit);
}

_basic_zorofstream::_basic_zorofstream()
    : std::basic_ostream<char>(nullptr), buffer_(std::make_unique<_basic_zorfilebuf>()) {
    init(buffer_.get());
}

_basic_zorofstream::_basic_zorofstream(const std::wstring& name, std::ios_base::openmode mode)
    : _basic_zorofstream() {
    open(name, mode);
}

_basic_zorofstream::~_basic_zorofstream() = default;

void _basic_zorofstream::open(const std::wstring& name, std::ios_base::openmode mode) {
    open_buffer(*this, *buffer_, name, mode | std::ios_base::out);
}

bool _basic_zorofstream::is_open() const { return buffer_->is_open(); }

void _basic_zorofstream::close() {
    if (!buffer_->close()) setstate(std::ios_base::failbit);
}

}  // namespace vov::io
