#include "core/files/file_serializer.h"

#include <fcntl.h>

#include <QTemporaryFile>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/files/background_file_jobs.h"

namespace {

const char* const G_CANT_CREATE = "Can't create temporary file";
const char* const G_CANT_WRITE = "Error writing bytes to file";
const char* const G_CANT_READ = "Can't read temporary file";
const char* const G_OUT_OF_BOUNDS = "Temporary file range out of bounds";

// Largest piece handed to one read or write call.
constexpr size_t G_CHUNK = size_t(1) << 30;

// Throws unless [position, position + length) is addressable by the file.
void check_range(size_t position, size_t length) {
    constexpr auto limit = size_t(std::numeric_limits<qint64>::max());
    if (position > limit || length > limit - position) throw std::runtime_error(G_OUT_OF_BOUNDS);
}

}  // namespace

_file_serializer* _file_serializer::create() {
    auto serializer = std::make_unique<_file_serializer>();
    if (!serializer->open_read_write()) throw std::runtime_error(G_CANT_CREATE);
    return serializer.release();
}

_file_serializer::_file_serializer() : m_file(std::make_unique<QTemporaryFile>()) {}

_file_serializer::~_file_serializer() {
    // Freeing a large file's blocks takes the file system a while, and it
    // happens when the last descriptor of the removed file closes: a copy
    // of the descriptor outlives the file object and is closed behind the
    // caller.
    const int kept = m_file->isOpen() ? ::fcntl(m_file->handle(), F_DUPFD_CLOEXEC, 0) : -1;
    m_file.reset();
    if (kept >= 0) _background_file_jobs::instance().close(kept);
}

bool _file_serializer::open_read_write() {
    // Unbuffered, so a failing write is seen by the call that made it.
    // QTemporaryFile's open with a mode is reached through its base.
    QIODevice& device = *m_file;
    return device.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void _file_serializer::write(const unsigned char* buffer, size_t length, size_t& position) {
    check_range(position, length);
    if (!m_file->isOpen() || !m_file->seek(qint64(position))) throw std::runtime_error(G_CANT_WRITE);
    for (size_t done = 0; done < length;) {
        const size_t piece = std::min(length - done, G_CHUNK);
        const qint64 n = m_file->write(reinterpret_cast<const char*>(buffer + done), qint64(piece));
        if (n <= 0) throw std::runtime_error(G_CANT_WRITE);
        done += size_t(n);
    }
    position += length;
}

void _file_serializer::read(unsigned char* buffer, size_t length, size_t& position) {
    check_range(position, length);
    if (!m_file->isOpen() || !m_file->seek(qint64(position))) throw std::runtime_error(G_CANT_READ);
    for (size_t done = 0; done < length;) {
        const size_t piece = std::min(length - done, G_CHUNK);
        const qint64 n = m_file->read(reinterpret_cast<char*>(buffer + done), qint64(piece));
        if (n <= 0) throw std::runtime_error(G_CANT_READ);
        done += size_t(n);
    }
    position += length;
}

void _file_serializer::open() {
    // A failure shows at the next read or write.
    if (!m_file->isOpen()) (void)open_read_write();
}

void _file_serializer::close() { m_file->close(); }

size_t _file_serializer::get_size() const { return size_t(std::max<qint64>(m_file->size(), 0)); }

std::wstring _file_serializer::get_filename() const { return m_file->fileName().toStdWString(); }

void _file_serializer::store() {}

void _file_serializer::restore() {}
