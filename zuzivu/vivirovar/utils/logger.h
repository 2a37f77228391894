#pragma once
// The library's diagnostic trace.
//
// One process-wide slot holds the installed logger; nothing is logged while
// it is empty. Library start-up calls init(), which installs a file logger
// when "ZUZ_LOG_FILE" names a file and writes the greeting
// "Initializing VOV library version 4.10.22.4387". Each call of log() appends
// one line to that file, opening and closing it, so every line is on disk
// when log() returns:
//
//   Thu Dec 10 04:42:35 2026: - - - Opening scene.tif
//
// that is the local time in ctime's form, the dump file name, the image's
// width and height ("-" for each where there is none) and the text, which is
// written unchanged. Logging never reports a failure of its own: a log file
// that cannot be opened loses the line.
//
// A line may come with an image, whose width and height it then shows. When
// "ZUZ_DUMP_DIR" is set as well, every internal image logged is dumped into
// that folder (vivirovar/internal_image_dump.h) as "0.bin", "1.bin", ... in
// the order of logging, and the line names the file:
//
//   Thu Dec 10 04:42:35 2026: 7.bin 640 480 After white balance
//
// The first dump that fails logs "Can't write dump file <path>" (before the
// line that asked for it, which then shows "-") and ends dumping for this
// logger; a new start-up makes a new logger that numbers from 0 again.
//
// A host program may install a logger of its own with register_logger().
// The slot is not locked: install and remove loggers while no other thread
// logs. The library logs from the thread that runs an operation, never from
// inside a parallel loop.

#include <string>

namespace vov::image {
class _generic_image;
}

namespace vov::utils::logger {

class _logger {
public:
    virtual ~_logger() = default;
    virtual void log(const std::string& text) = 0;
    virtual void log(const std::string& text, const vov::image::_generic_image& image) = 0;
};

// Installs a file logger for "ZUZ_LOG_FILE" (when set and not empty, replacing
// the installed logger), then logs the greeting through the installed logger.
void init();

// A new file logger appending to log_file (passed to the file system
// unchanged); the caller owns it until it is registered. Nothing is opened
// here.
_logger* create_filelogger(const std::string& log_file, const std::string& dump_dir);

// Deletes the installed logger and installs logger, taking ownership.
// Installing the logger that is already installed keeps it.
void register_logger(_logger* logger);
// Deletes the installed logger and leaves the slot empty.
void unregister_logger();

// Passes the text to the installed logger, if any.
void log(const std::string& text);
// Passes the text and the image to the installed logger, if any. Errors of
// the image's metadata and of the dump writer reach the caller.
void log(const std::string& text, const vov::image::_generic_image& image);
// The same with the text converted to UTF-8 (always, also with no logger).
void log(const std::wstring& text);
void log(const std::wstring& text, const vov::image::_generic_image& image);

}  // namespace vov::utils::logger
