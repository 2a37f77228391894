#pragma once
// File streams opened by wide file names.
//
// _basic_zorifstream and _basic_zorofstream are standard streams over a
// _basic_zorfilebuf that they own. The name is converted once, by
// zorfstream::wcs2mbs, to the multibyte encoding of the current locale.
// Opening never throws: a file that cannot be opened, or a name that the
// locale cannot encode, leaves the stream with failbit set.
//
//   _basic_zorifstream in(name, std::ios::binary);
//   if (!in) ...                        // the caller's own message
//   _reader r(in, ENDIAN_BIG);

#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

namespace vov::io {

namespace zorfstream {
// The narrow name handed to the system. A name with a character the current
// locale cannot encode, or with a NUL character, would open another file:
// it is refused with _brxerror_runtime.
std::string wcs2mbs(const std::wstring& name);
}  // namespace zorfstream

// The name of the file a stream reads, for messages: the file's (UTF-8)
// when the stream is a _basic_zorifstream, else empty.
std::string stream_name(const std::istream& stream);

class _basic_zorfilebuf : public std::basic_filebuf<char> {
public:
    ~_basic_zorfilebuf() override;
};

class _basic_zorifstream : public std::basic_istream<char> {
public:
    _basic_zorifstream();
    // Opens at once; the mode always includes in.
    explicit _basic_zorifstream(const std::wstring& name,
                                std::ios_base::openmode mode = std::ios_base::in);
    ~_basic_zorifstream() override;

    void open(const std::wstring& name, std::ios_base::openmode mode = std::ios_base::in);
    bool is_open() const;
    // Sets failbit when the file cannot be closed.
    void close();
    // The name last given to open (empty before), for messages.
    const std::wstring& name() const { return name_; }

private:
    std::unique_ptr<_basic_zorfilebuf> buffer_;
    std::wstring name_;
};

class _basic_zorofstream : public std::basic_ostream<char> {
public:
    _basic_zorofstream();
    // Opens at once; the mode always includes out.
    explicit _basic_zorofstream(const std::wstring& name,
                                std::ios_base::openmode mode = std::ios_base::out);
    ~_basic_zorofstream() override;

    void open(const std::wstring& name, std::ios_base::openmode mode = std::ios_base::out);
    bool is_open() const;
    // Sets failbit when the file cannot be closed (the last bytes were not
    // written).
    void close();

private:
    std::unique_ptr<_basic_zorfilebuf> buffer_;
};

}  // namespace vov::io
