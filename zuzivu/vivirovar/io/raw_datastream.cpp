/*
 * Adapts a std::istream to LibRaw's data stream calls. The stream's own position serves every call
 * except after a seek beyond the data. Then past_end_ holds the sought position while the stream
 * sits at its end, tell() reports past_end_, and the next successful seek resets it. read() clears
 * the fail state it leaves at the end of the data.
 */
#include "vivirovar/io/raw_datastream.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace vov::io::raw_input {

int _istream_datastream::valid() { return stream_->fail() ? 0 : 1; }

int _istream_datastream::read(void* buffer, std::size_t size, std::size_t count) {
    if (size == 0 || count == 0) return 0;
    constexpr auto kMax = std::size_t(std::numeric_limits<int>::max());
    // LibRaw counts the bytes in an int: a request is cut to whole items
    // below that bound.
    if (count > kMax / size) count = kMax / size;
    stream_->read(static_cast<char*>(buffer), std::streamsize(size * count));
    const auto got = std::size_t(stream_->gcount());
    // The end of the data is no error for the next read.
    if (stream_->fail()) stream_->clear();
    // A partial last item is not counted: reading 10 bytes of 4-byte items returns 2.
    return int(got / size);
}

int _istream_datastream::seek(INT64 offset, int whence) {
    // As fseek: a seek ends the end-of-data state of an earlier read.
    stream_->clear();
    const INT64 here = _istream_datastream::tell();
    if (here < 0) return -1;
    const INT64 end = _istream_datastream::size();
    const INT64 base = whence == SEEK_CUR ? here : whence == SEEK_END ? end : 0;
    // Rejects targets before 0 and sums that would overflow INT64.
    if (offset < -base || (offset > 0 && base > std::numeric_limits<INT64>::max() - offset)) return -1;
    const INT64 target = base + offset;
    // Example: with 100 bytes, seek(150, SEEK_SET) leaves the stream at 100 and tell() at 150.
    if (target > end) {
        stream_->seekg(0, std::ios_base::end);
        past_end_ = target;
    } else {
        stream_->seekg(std::streamoff(target));
        past_end_ = -1;
    }
    if (*stream_) return 0;
    // A failed seekg is undone: the state is cleared, and the old position is restored, or the end
    // if the old position was past it.
    stream_->clear();
    stream_->seekg(std::streamoff(std::min(here, end)));
    past_end_ = here > end ? here : -1;
    return -1;
}

INT64 _istream_datastream::tell() {
    if (stream_->fail()) return -1;
    if (past_end_ >= 0) return past_end_;
    return INT64(stream_->tellg());
}

INT64 _istream_datastream::size() {
    if (stream_->fail()) return 0;
    const std::istream::pos_type here = stream_->tellg();
    stream_->seekg(0, std::ios_base::end);
    const std::istream::pos_type end = stream_->tellg();
    // Cleared before seeking back, since a failed seek to the end would otherwise block the
    // restore.
    stream_->clear();
    stream_->seekg(here);
    return end == std::istream::pos_type(-1) ? 0 : INT64(end);
}

int _istream_datastream::get_char() {
    if (stream_->fail()) return -1;
    const auto c = stream_->get();
    return c == std::istream::traits_type::eof() ? -1 : int(c & 0xFF);
}

char* _istream_datastream::gets(char* buffer, int n) {
    if (n <= 0) return nullptr;
    int k = 0;
    while (k < n - 1) {
        const int c = get_char();
        if (c < 0) break;
        buffer[k++] = char(c);
        if (c == '\n') break;
    }
    buffer[k] = '\0';
    // Like fgets: nullptr when nothing was read, while an n of 1 returns the empty string.
    return k == 0 && n > 1 ? nullptr : buffer;
}

int _istream_datastream::scanf_one(const char*, void*) { return -1; }

int _istream_datastream::eof() { return stream_->eof() ? 1 : 0; }

void* _istream_datastream::make_jas_stream() { return nullptr; }

}  // namespace vov::io::raw_input
