#pragma once
// A line of pixels for the colour pipeline.
//
// A _cmss_line holds n pixel records of 16 floats (64 bytes) each, one after
// the other, starting on a 16-byte boundary. Channel k of pixel i is
// data()[16 * i + k]. Every pipeline element works on a line in place and
// touches only the leading channels it uses (see transformation_op.h for the
// channel conventions). A new line holds 0 in every channel.
//
//   _cmss_line line(width);
//   float* px = line.pixel(x);          // px[0], px[1], px[2]: the colour
//   chain.run(line);
//
// A line belongs to whoever makes it and is never copied; each worker thread
// keeps its own. Its memory comes from the library's buffer source where a
// program has installed one (utils/buffer_source.h).

#include <cstddef>
#include <cstdint>

#include "zuzivu/utils/autobuf.h"

namespace vov::cmss {

class _cmss_line {
public:
    // Channels per pixel record.
    static constexpr std::size_t CHANNELS = 16;

    // n zeroed pixel records; std::bad_alloc when the block cannot be had.
    explicit _cmss_line(unsigned long n);

    _cmss_line(const _cmss_line&) = delete;
    _cmss_line& operator=(const _cmss_line&) = delete;

    // Number of pixels.
    std::uint64_t size() const { return m_size; }

    // Start of the pixel records, 16-byte aligned.
    float* data() { return m_records.data(); }
    const float* data() const { return m_records.data(); }

    // The record of pixel i.
    float* pixel(std::uint64_t i) { return data() + CHANNELS * i; }
    const float* pixel(std::uint64_t i) const { return data() + CHANNELS * i; }

private:
    std::uint64_t m_size;
    utils::_autobuf<float> m_records;
};

}  // namespace vov::cmss
