/*
 * Holds the process's installed source; the release store pairs with the acquire load in
 * buffer_source().
 */
#include "vivirovar/utils/buffer_source.h"

namespace vov::utils {

namespace detail {
constinit std::atomic<const _buffer_source*> g_buffer_source{nullptr};
}  // namespace detail

void set_buffer_source(const _buffer_source* source) noexcept {
    detail::g_buffer_source.store(source, std::memory_order_release);
}

}  // namespace vov::utils
