/*
 * Wraps the datastream's calls so that each one prints a line on standard output with its name,
 * arguments, result and the stream's position after the call. Every override calls the base
 * version first, so behaviour is unchanged apart from the output.
 */
#include "vivirovar/io/raw_datastream_logger.h"

#include <cstdio>

#include "zuzivu/utils/mformat.h"

namespace vov::io::raw_input {

namespace {

// Writes the formatted line as it is; each format string carries its own newline.
void print(const utils::_mformat& line) { std::fputs(line.str().c_str(), stdout); }

}  // namespace

// Reports the underlying stream's tellg, not tell(), so after a seek past the end it shows the end
// of the data.
long long _istream_datastream_logger::position() {
    // tellg() of a failed stream is -1 and changes nothing.
    return (long long)stream().tellg();
}

int _istream_datastream_logger::valid() {
    const int r = _istream_datastream::valid();
    print(utils::_mformat("valid: {0}, position after: {1}\n") % r % position());
    return r;
}

int _istream_datastream_logger::read(void* buffer, std::size_t size, std::size_t count) {
    const int r = _istream_datastream::read(buffer, size, count);
    print(utils::_mformat("read({0}, {1}): {2}, position after: {3}\n") % size % count % r % position());
    return r;
}

int _istream_datastream_logger::seek(INT64 offset, int whence) {
    const int r = _istream_datastream::seek(offset, whence);
    print(utils::_mformat("seek({0}, {1}): {2}, position after: {3}\n") % (long long)offset % whence % r %
          position());
    return r;
}

INT64 _istream_datastream_logger::tell() {
    const INT64 r = _istream_datastream::tell();
    print(utils::_mformat("tell: {0}, position after: {1}\n") % (long long)r % position());
    return r;
}

int _istream_datastream_logger::eof() {
    const int r = _istream_datastream::eof();
    print(utils::_mformat("eof: {0}, position after: {1}\n") % r % position());
    return r;
}

}  // namespace vov::io::raw_input
