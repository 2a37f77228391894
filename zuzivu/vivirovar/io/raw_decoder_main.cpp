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
#include <new>
#include <string>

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

// Writes `size` bytes at `offset` of the descriptor.
bool write_at(int fd, const void* bytes, std::uint64_t size, std::uint64_t offset) {
    const char* p = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= std::uint64_t(n);
        offset += std::uint64_t(n);
    }
    return true;
}

// The result file: the thumbnail and the picture after the record, then the
// record, so that the record is the last thing written.
bool write_result(const _raw_decoding& decoding) {
    _decoder_result& result = const_cast<_decoder_result&>(decoding.result());
    std::uint64_t end = sizeof(_decoder_result);
    if (result.thumbnail) {
        result.thumbnail_offset = end;
        if (!write_at(DECODER_RESULT_FD, decoding.thumbnail().data(), decoding.thumbnail().size(), end)) return false;
        end += decoding.thumbnail().size();
    }
    if (const libraw_processed_image_t* picture = decoding.picture()) {
        // Samples start on a boundary of any type.
        end = (end + 15) / 16 * 16;
        result.image_offset = end;
        if (!write_at(DECODER_RESULT_FD, picture->data, picture->data_size, end)) return false;
    }
    return write_at(DECODER_RESULT_FD, &result, sizeof result, 0);
}

int run(int argc, char** argv) {
    if (argc < 2) return DECODER_USAGE;
    const std::string job = argv[1];
    const int shot = argument(argc, argv, 2);
    const int camera_wb = argument(argc, argv, 3);
    const int standard = argument(argc, argv, 4);
    const bool known = job == DECODER_PROBE ? argc == 2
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
    if (job == DECODER_PROBE) {
        decoding.probe();
    } else {
        decoding.read_meta(shot);
        if (job == DECODER_IMAGE && decoding.result().meta_code == 0)
            decoding.develop(shot, camera_wb == 1, standard == 1, DECODER_PROGRESS_FD);
    }
    return write_result(decoding) ? 0 : DECODER_NO_RESULT;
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
