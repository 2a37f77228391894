#pragma once
// LibRaw's view of a standard input stream: the raw input reads every file
// through it, never through a file name.
//
//   _istream_datastream data(stream);          // the stream is not owned
//   LibRaw processor(0);
//   processor.open_datastream(&data);
//
// The operations behave like their C stdio counterparts, which LibRaw's
// parsers expect: `read` returns the number of whole items read and leaves
// the stream readable at the end of the data; `seek` ends an end-of-data
// state and, as fseek does, may go past the end (`tell` then reports that
// position and reads find no data there), while a target before the start
// fails with -1 and leaves the position as it was; `gets` reads one line
// like fgets. Text scanning, sub-files and JPEG 2000 data are not offered.

#include <cstddef>
#include <istream>

#include <libraw/libraw_datastream.h>

namespace vov::io::raw_input {

class _istream_datastream : public LibRaw_abstract_datastream {
public:
    explicit _istream_datastream(std::istream& stream) : stream_(&stream) {}

    // 1 while the stream's error state is clear.
    int valid() override;
    // Whole items of `size` bytes read into buffer (0 for a size of 0).
    int read(void* buffer, std::size_t size, std::size_t count) override;
    // whence 1: from the current position, 2: from the end, else from the
    // start. 0 on success, -1 (position unchanged) for a target before the
    // start or a stream that cannot seek.
    int seek(INT64 offset, int whence) override;
    // The position (also one past the end), -1 in a failed state.
    INT64 tell() override;
    // The stream's length in bytes, 0 when it cannot be measured.
    INT64 size() override;
    // The next byte, -1 at the end of the data (the stream stays failed
    // until the next seek).
    int get_char() override;
    char* gets(char* buffer, int n) override;
    int scanf_one(const char* format, void* target) override;
    int eof() override;
    void* make_jas_stream() override;
    const char* fname() override { return nullptr; }

    // The stream read.
    std::istream& stream() { return *stream_; }

private:
    std::istream* stream_;
    // The position a seek past the end of the data went to, or -1; the
    // stream itself then stands at the end.
    INT64 past_end_ = -1;
};

}  // namespace vov::io::raw_input
