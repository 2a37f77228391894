#include "vivirovar/utils/logger.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <ios>
#include <mutex>
#include <utility>

#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/internal_image_dump.h"
#include "vivirovar/utils/charconv.h"
#include "zuzivu/utils/mformat.h"

namespace vov::utils::logger {

namespace {

// The installed logger, owned by the slot. Left in place at exit.
_logger* g_logger = nullptr;

// ctime's text of the current local time without its line end.
std::string time_text() {
    const std::time_t now = std::time(nullptr);
    const char* text = std::ctime(&now);
    std::string result;
    if (!text) return result;
    for (const char* p = text; *p; ++p)
        if (std::isprint(static_cast<unsigned char>(*p))) result += *p;
    return result;
}

std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

class _logger_file : public _logger {
public:
    _logger_file(std::string log_file, std::string dump_dir)
        : m_log_file(std::move(log_file)), m_dump_dir(std::move(dump_dir)) {}

    // Lines of two threads are written one after the other, and each dump
    // gets a number of its own.
    void log(const std::string& text) override {
        const std::lock_guard<std::mutex> lock(m_mutex);
        _writeline(text, nullptr);
    }

    void log(const std::string& text, const image::_generic_image& image) override {
        const std::lock_guard<std::mutex> lock(m_mutex);
        _writeline(text, &image);
    }

private:
    // The name of the dump file written for image, or "-".
    std::string _dump_image(const image::_generic_image* image) {
        if (m_dump_dir.empty() || !image) return "-";
        const auto* internal = dynamic_cast<const image::_internal_image*>(image);
        if (!internal) return "-";
        const std::string name = (_mformat("{0}.bin") % m_dump_counter).str();
        ++m_dump_counter;
        const std::string path = (_mformat("{0}/{1}") % m_dump_dir % name).str();
        std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
        if (out) image::dump_internal(out, *internal);
        if (out) out.close();
        if (!out) {
            // No further dumps from this logger; the failure gets a line of its own.
            m_dump_dir.clear();
            _writeline((_mformat("Can''t write dump file {0}") % path).str(), nullptr);
            return "-";
        }
        return name;
    }

    void _writeline(const std::string& text, const image::_generic_image* image) {
        const std::string time = time_text();
        // Dumped before the log file is opened: a failed dump's line comes first.
        const std::string dump = _dump_image(image);
        std::string width = "-", height = "-";
        if (image) {
            const auto& meta = image->get_image_meta();
            width = (_mformat("{0}") % meta.get_width()).str();
            height = (_mformat("{0}") % meta.get_height()).str();
        }
        std::ofstream out(m_log_file, std::ios::out | std::ios::app | std::ios::binary);
        // An unwritable log file loses the line without a report.
        if (!out) return;
        out << (_mformat("{0}: {1} {2} {3} {4}\n") % time % dump % width % height % text).str();
    }

    std::string m_log_file;
    // Empty: no dumps.
    std::string m_dump_dir;
    // The number of the next dump file.
    int m_dump_counter = 0;
    std::mutex m_mutex;
};

}  // namespace

void init() {
    const std::string log_file = env_text("ZUZ_LOG_FILE");
    const std::string dump_dir = env_text("ZUZ_DUMP_DIR");
    if (!log_file.empty()) register_logger(create_filelogger(log_file, dump_dir));
    log((_mformat("Initializing VOV library version {0}") % get_library_version()).str());
}

_logger* create_filelogger(const std::string& log_file, const std::string& dump_dir) {
    return new _logger_file(log_file, dump_dir);
}

void register_logger(_logger* logger) {
    if (logger == g_logger) return;
    delete g_logger;
    g_logger = logger;
}

void unregister_logger() {
    delete g_logger;
    g_logger = nullptr;
}

void log(const std::string& text) {
    if (g_logger) g_logger->log(text);
}

void log(const std::string& text, const vov::image::_generic_image& image) {
    if (g_logger) g_logger->log(text, image);
}

void log(const std::wstring& text) { log(_charconv::wcs2utf8(text)); }

void log(const std::wstring& text, const vov::image::_generic_image& image) {
    log(_charconv::wcs2utf8(text), image);
}

}  // namespace vov::utils::logger
