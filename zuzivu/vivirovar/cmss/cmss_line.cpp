#include "vivirovar/cmss/cmss_line.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "vivirovar/utils/buffer_source.h"

namespace vov::cmss {

namespace {
constexpr std::size_t kRecordBytes = _cmss_line::CHANNELS * sizeof(float);
constexpr std::size_t kAlign = 16;
}  // namespace

_cmss_line::_cmss_line(unsigned long n)
    : m_size(n), m_source(utils::buffer_source()), m_block(nullptr), m_data(nullptr) {
    if (n > (std::numeric_limits<std::size_t>::max() - (kAlign - 1)) / kRecordBytes)
        throw std::bad_alloc();
    const std::size_t bytes = n * kRecordBytes + (kAlign - 1);
    m_block = m_source ? m_source->allocate(bytes, kAlign) : std::malloc(bytes);
    if (!m_block) throw std::bad_alloc();
    std::memset(m_block, 0, bytes);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(m_block);
    m_data = reinterpret_cast<float*>((address + (kAlign - 1)) & ~std::uintptr_t(kAlign - 1));
}

_cmss_line::~_cmss_line() {
    if (m_source)
        m_source->release(m_block);
    else
        std::free(m_block);
    m_block = nullptr;
}

}  // namespace vov::cmss
