// The camera raw decoder program: one job of the raw input on a file's
// bytes, with LibRaw (raw_decoder_record.h describes the arguments, the
// descriptors and the exit codes). It ends with _exit: nothing of the
// process needs tearing down, and a leak checker of the build stays quiet
// about what LibRaw keeps.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <istream>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vivirovar/io/memory_streambuf.h"
#include "vivirovar/io/raw_datastream.h"
#include "vivirovar/io/raw_decoder_record.h"
#include "vivirovar/io/raw_decoding.h"

namespace {

using namespace vov::io::raw_input;

// The job's numeric argument k (0 or more), -1 when it is missing or no
// number.
int argument(int argc, char** argv, int k) {
    if (k >= argc) return -1;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(argv[k], &end, 10);
    if (errno != 0 || end == argv[k] || *end != '\0' || v < 0 || v > 0x7FFFFFFF) return -1;
    return int(v);
}

// The result file: the record, the thumbnail after it, then the picture,
// which LibRaw writes there itself; the record is filled in last. Making
// and clearing the pages of a picture of many megapixels takes a good part
// of the time LibRaw takes to copy it: the file is mapped ahead, at the size
// the metadata announces, on a thread of its own while LibRaw develops.
class _result_file {
public:
    ~_result_file() { wait(); }

    // Where the picture goes after the record and a thumbnail of the size.
    static std::uint64_t picture_offset(std::uint64_t thumbnail) {
        // Samples start on a boundary of any type.
        return (sizeof(_decoder_result) + thumbnail + 15) / 16 * 16;
    }

    void map_ahead(std::uint64_t size) {
        if (::ftruncate(DECODER_RESULT_FD, off_t(size)) != 0) return;
        m_ahead_size = size;
        m_thread = std::thread([this] { m_ahead = map(m_ahead_size, MAP_POPULATE); });
    }

    // The file at `size` bytes, mapped: the mapping made ahead when it has
    // that size. Null when the system refuses.
    char* map(std::uint64_t size) {
        wait();
        if (m_ahead != MAP_FAILED && m_ahead_size == size) return static_cast<char*>(m_ahead);
        if (::ftruncate(DECODER_RESULT_FD, off_t(size)) != 0) return nullptr;
        void* mapped = map(size, 0);
        return mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
    }

private:
    static void* map(std::uint64_t size, int flags) {
        return ::mmap(nullptr, std::size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED | flags, DECODER_RESULT_FD, 0);
    }
    void wait() {
        if (m_thread.joinable()) m_thread.join();
    }

    std::thread m_thread;
    void* m_ahead = MAP_FAILED;
    std::uint64_t m_ahead_size = 0;
};

bool write_result(_raw_decoding& decoding, _result_file& file) {
    const auto record = std::make_unique<_decoder_result>(decoding.result());
    _decoder_result& result = *record;
    std::uint64_t end = sizeof(_decoder_result);
    if (result.thumbnail == DECODER_YES) {
        result.thumbnail_offset = end;
        end += decoding.thumbnail().size();
    }
    if (result.developed == DECODER_YES) {
        result.image_offset = _result_file::picture_offset(decoding.thumbnail().size());
        end = result.image_offset + result.image.data_size;
    }
    char* bytes = file.map(end);
    if (!bytes) return false;
    if (result.thumbnail == DECODER_YES)
        std::memcpy(bytes + result.thumbnail_offset, decoding.thumbnail().data(), decoding.thumbnail().size());
    if (result.developed == DECODER_YES) {
        const int r = decoding.copy_picture(bytes + result.image_offset);
        if (r != 0) {
            result.image_code = r;
            result.developed = DECODER_NO;
        }
    }
    std::memcpy(bytes, &result, sizeof result);
    return true;
}

int run(int argc, char** argv) {
    if (argc < 2) return DECODER_USAGE;
    const std::string job = argv[1];
    const int shot = argument(argc, argv, 2);
    const int camera_wb = argument(argc, argv, 3);
    const int standard = argument(argc, argv, 4);
    const bool known = job == DECODER_PROBE ? argc == 2 || (argc == 3 && shot >= 0)
                       : job == DECODER_META ? argc == 3 && shot >= 0
                       : job == DECODER_IMAGE && argc == 5 && shot >= 0 && camera_wb >= 0 && camera_wb <= 1 &&
                             standard >= 0 && standard <= 1;
    if (!known) return DECODER_USAGE;

    struct stat input {};
    if (::fstat(DECODER_INPUT_FD, &input) != 0 || input.st_size < 0) return DECODER_NO_RESULT;
    const auto size = std::size_t(input.st_size);
    void* bytes = nullptr;
    if (size > 0) {
        bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, DECODER_INPUT_FD, 0);
        if (bytes == MAP_FAILED) return DECODER_NO_RESULT;
    }
    vov::io::_memory_streambuf buffer(static_cast<const char*>(bytes), size);
    std::istream stream(&buffer);
    _istream_datastream data(stream);

    _raw_decoding decoding(data);
    _result_file file;
    if (job == DECODER_PROBE) {
        decoding.probe(argc == 3 ? shot : 0);
    } else {
        decoding.read_meta(shot);
        if (job == DECODER_IMAGE && decoding.result().meta_code == 0) {
            // LibRaw develops the picture at the metadata's size, in three
            // 16-bit colours.
            const libraw_image_sizes_t& sizes = decoding.result().data.sizes;
            const std::uint64_t picture = std::uint64_t(sizes.iwidth) * sizes.iheight * 3 * sizeof(std::uint16_t);
            file.map_ahead(_result_file::picture_offset(decoding.thumbnail().size()) + picture);
            decoding.develop(shot, camera_wb == 1, standard == 1, DECODER_PROGRESS_FD);
        }
    }
    if (!write_result(decoding, file)) return DECODER_NO_RESULT;
    while (::write(DECODER_PROGRESS_FD, &DECODER_COMPLETE, sizeof DECODER_COMPLETE) < 0 && errno == EINTR) {
    }
    // At once: the system frees the process's memory faster than LibRaw's
    // destructors would.
    ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    // The caller waits for this program; should it go away, so does the job.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    int status = DECODER_NO_MEMORY;
    try {
        status = run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Memory ran out outside LibRaw, which reports its own shortage.
    } catch (const std::exception&) {
        status = DECODER_NO_RESULT;
    }
    ::_exit(status);
}
