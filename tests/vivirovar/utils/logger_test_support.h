#pragma once
// Test support for the logger: a logger that keeps its lines in memory, and
// the lines of a log file.

#include <fstream>
#include <string>
#include <vector>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/utils/logger.h"

namespace vov_test {

class RecordingLogger : public vov::utils::logger::_logger {
public:
    explicit RecordingLogger(int* deleted = nullptr) : m_deleted(deleted) {}
    ~RecordingLogger() override {
        if (m_deleted) ++*m_deleted;
    }
    void log(const std::string& text) override { lines.push_back(text); }
    // Lines with an image record its size after the text.
    void log(const std::string& text, const vov::image::_generic_image& image) override {
        const auto& meta = image.get_image_meta();
        lines.push_back(text + " [" + std::to_string(meta.get_width()) + "x" +
                        std::to_string(meta.get_height()) + "]");
    }

    std::vector<std::string> lines;

private:
    int* m_deleted;
};

// Whether text is a local time in ctime's 24-character form without its line
// end, such as "Thu Dec 10 04:42:35 2026".
inline bool is_ctime_text(const std::string& text) {
    static const std::string kDays = "Mon Tue Wed Thu Fri Sat Sun ";
    static const std::string kMonths = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec ";
    // d: digit, s: space or digit, anything else itself.
    static const std::string kShape = "Www Mmm sd dd:dd:dd dddd";
    if (text.size() != kShape.size()) return false;
    if (kDays.find(text.substr(0, 4)) % 4 != 0 || kMonths.find(text.substr(4, 4)) % 4 != 0)
        return false;
    for (std::size_t i = 8; i < kShape.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        if (kShape[i] == 'd' ? !digit : kShape[i] == 's' ? !(digit || c == ' ') : c != kShape[i])
            return false;
    }
    return true;
}

// Whether line is a log line of the file logger: the time, a colon, then
// dump name, width, height and text separated by single spaces.
inline bool is_log_line(const std::string& line, const std::string& dump, const std::string& width,
                        const std::string& height, const std::string& text) {
    return line.size() > 26 && is_ctime_text(line.substr(0, 24)) &&
           line.substr(24) == ": " + dump + " " + width + " " + height + " " + text;
}

inline std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace vov_test
