#include "vivirovar/cmss/cmss_line.h"

#include <cstdint>
#include <new>

#include "zuzivu/throwif.h"

namespace vov::cmss {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/cmss/cmss_line";
// The records' alignment: that of every block of malloc and of a buffer
// source, and of the block pool's.
constexpr std::size_t kAlign = 16;
static_assert(kAlign <= alignof(std::max_align_t));

std::int64_t record_floats(unsigned long n) {
    if (n > std::uint64_t(INT64_MAX) / _cmss_line::CHANNELS) throw std::bad_alloc();
    return std::int64_t(n * _cmss_line::CHANNELS);
}
}  // namespace

_cmss_line::_cmss_line(unsigned long n)
    : m_size(n), m_records(record_floats(n), utils::_zeroed{}) {
    VOV_ASSERT(reinterpret_cast<std::uintptr_t>(m_records.data()) % kAlign == 0);
}

}  // namespace vov::cmss
