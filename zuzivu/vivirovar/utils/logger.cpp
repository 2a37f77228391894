#include "vivirovar/utils/logger.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <ios>
#include <mutex>

#include "vivirovar/init.h"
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

    void log(const std::string& text) override {
        // Lines of two threads are written one after the other.
        const std::lock_guard<std::mutex> lock(m_mutex);
        _writeline(text);
    }

private:
    void _writeline(const std::string& text) {
        const std::string time = time_text();
        std::ofstream out(m_log_file, std::ios::out | std::ios::app | std::ios::binary);
        // An unwritable log file loses the line without a report.
        if (!out) return;
        out << (_mformat("{0}: {1} {2} {3} {4}\n") % time % "-" % "-" % "-" % text).str();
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

void log(const std::wstring& text) { log(_charconv::wcs2utf8(text)); }

}  // namespace vov::utils::logger
