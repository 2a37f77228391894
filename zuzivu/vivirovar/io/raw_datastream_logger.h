#pragma once
// A diagnostic replacement for the raw input's data stream:
//
//   _istream_datastream_logger data(stream);
//   processor.open_datastream(&data);          // one line per call on stdout

#include "vivirovar/io/raw_datastream.h"

namespace vov::io::raw_input {

// The same stream that also prints, after each of eof, tell, seek, read and
// valid, one line with the result and the position to standard output: for
// following LibRaw's parsers through a file.
class _istream_datastream_logger : public _istream_datastream {
public:
    using _istream_datastream::_istream_datastream;

    int valid() override;
    int read(void* buffer, std::size_t size, std::size_t count) override;
    int seek(INT64 offset, int whence) override;
    INT64 tell() override;
    int eof() override;

private:
    long long position();
};

}  // namespace vov::io::raw_input
