#pragma once
// Test support: whole files as bytes, read and written in one call.

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>

namespace vov_test {

// The bytes of the given values (0 to 255), in order.
inline std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// The file's bytes, or nothing when it cannot be opened.
inline std::optional<std::string> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return std::move(content).str();
}

// The file's bytes, or "" when it cannot be opened.
inline std::string read_file(const std::filesystem::path& path) {
    return read_bytes(path).value_or(std::string());
}

// Replaces the file's content with the bytes.
inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace vov_test
