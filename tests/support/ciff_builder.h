#pragma once
// Test support: CIFF containers (Canon .crw layout) built in memory.
//
//   using namespace vov_test::ciff;
//   const std::string props = heap({record(0x0805, ascii("holiday"))});
//   const std::string file = container("CCDR", heap({record(0x300A, props)}));
//
// Records are laid out in order (kind 0: data in the heap, offset and size
// in the table), or inline (kind 1: at most 8 bytes padded with zeros). All
// numbers are little-endian unless `big` is set.

#include <cstdint>
#include <string>
#include <vector>

namespace vov_test::ciff {

struct _record {
    std::uint16_t id;
    std::string data;
    bool inline_data = false;
};

inline std::string le(std::uint64_t value, int bytes, bool big = false) {
    std::string out(bytes, '\0');
    for (int i = 0; i < bytes; ++i) {
        const char b = i < 8 ? static_cast<char>((value >> (8 * i)) & 0xFF) : 0;
        out[big ? bytes - 1 - i : i] = b;
    }
    return out;
}

inline std::string ascii(const std::string& text) { return text + '\0'; }

inline std::string words(const std::vector<std::uint16_t>& values, bool big = false) {
    std::string out;
    for (auto v : values) out += le(v, 2, big);
    return out;
}

inline _record record(std::uint16_t id, std::string data) { return {id, std::move(data), false}; }

inline _record inline_record(std::uint16_t id, std::string data) {
    data.resize(8, '\0');
    return {static_cast<std::uint16_t>(id | 0x4000), std::move(data), true};
}

// A heap: the records' data, the table and the table offset.
inline std::string heap(const std::vector<_record>& records, bool big = false) {
    std::string data;
    std::vector<std::uint32_t> offsets;
    for (const auto& r : records) {
        offsets.push_back(static_cast<std::uint32_t>(data.size()));
        if (!r.inline_data) data += r.data;
    }
    const auto table = static_cast<std::uint32_t>(data.size());
    std::string out = data + le(records.size(), 2, big);
    for (std::size_t i = 0; i < records.size(); ++i) {
        out += le(records[i].id, 2, big);
        out += records[i].inline_data
                   ? records[i].data
                   : le(records[i].data.size(), 4, big) + le(offsets[i], 4, big);
    }
    return out + le(table, 4, big);
}

// A whole container: the 26-byte header and the root heap.
inline std::string container(const std::string& type, const std::string& root, bool big = false) {
    return std::string(big ? "MM" : "II") + le(26, 4, big) + "HEAP" + type + le(1, 2, big) +
           le(2, 2, big) + std::string(8, '\0') + root;
}

}  // namespace vov_test::ciff
