#pragma once
// Test support: a fingerprint of bytes (FNV-1a, 64-bit) that pins a
// result to the bit.

#include <cstddef>
#include <cstdint>

namespace vov_test {

// FNV-1a over bytes, chained over several blocks.
struct fingerprint {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void add(const void* data, std::size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    }
};

}  // namespace vov_test
