#pragma once
// A temporary file with positioned reads and writes: the swap file of an
// image state and the base of the display image.
//
// Positions and lengths are byte counts (size_t); a range that the file
// cannot address is refused with "Temporary file range out of bounds".
// Failures are std::runtime_error: "Can't create temporary file", "Error
// writing bytes to file", "Can't read temporary file". The file is removed
// from disk with its serializer; its blocks are freed behind the caller's
// thread (background_file_jobs.h).

#include <cstddef>
#include <memory>
#include <string>

class QTemporaryFile;

class _file_serializer {
public:
    // A serializer whose temporary file is open for reading and writing; the
    // caller owns it.
    static _file_serializer* create();

    // Makes the temporary file object; the file itself appears on disk once
    // it is opened.
    _file_serializer();
    virtual ~_file_serializer();
    _file_serializer(const _file_serializer&) = delete;
    _file_serializer& operator=(const _file_serializer&) = delete;

    // Writes `length` bytes at `position` and advances `position` past them;
    // on failure `position` is left as it was.
    void write(const unsigned char* buffer, size_t length, size_t& position);
    // Reads `length` bytes at `position` and advances `position` past them;
    // reading beyond the end is a failure.
    void read(unsigned char* buffer, size_t length, size_t& position);

    // Opens the file for reading and writing again; the result is ignored
    // (a later read or write reports the failure).
    void open();
    void close();
    size_t get_size() const;
    std::wstring get_filename() const;

    // Moving the owner's data to the file and back; nothing here.
    virtual void store();
    virtual void restore();

private:
    bool open_read_write();

    std::unique_ptr<QTemporaryFile> m_file;
};
