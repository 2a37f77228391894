// A stand-in for the camera raw decoder program, as a file whose memory
// LibRaw's reading corrupted could make it behave: it takes the decoder's
// arguments and descriptors (raw_decoder_record.h) and misbehaves as the
// name it was started under says (the tests link it under that name):
//
//   sound                   a small picture, 6 x 4 pixels of an 8 x 6
//                           sensor, done right
//   wrapping-thumbnail      a 256 MiB thumbnail of a 64-megapixel sensor at
//                           an offset that wraps past 2^64 onto the record
//   sparse-thumbnail        a 1 GiB thumbnail of the small sensor, in a result
//                           file grown to hold it without writing a byte
//   flag-7                  the thumbnail's yes/no flag holds 7
//   complete-then-sleeps    says its (sound) result is complete, then sleeps
//   closed-pipe-then-sleeps closes its progress pipe without a result, then
//                           sleeps
//   picture-beyond-result   announces an 8000 x 8000 picture its result
//                           file does not hold
//   picture-size-disagrees  a picture one column narrower than the metadata
//   crash                   killed on every job, the probe too (SIGKILL:
//                           no sanitizer's handler turns it into another)
//   two-shots               the probe finds two shots; shot 1's picture
//                           and sensor stand on end (4 x 6, 6 x 8)
//   sizes-unknown           the probe records no sizes (0 x 0)
//   size-negative           the probe records a picture -6 pixels wide
//   size-one-sided          the probe records a picture 6 x 0 pixels
//   picture-beyond-limit    the probe records a picture of 65536 x 65536
//                           pixels (2^32: 0 in 32-bit arithmetic)
//   sensor-beyond-limit     the probe records a sensor of 16385 x 16384
//                           pixels, just past the library's limit
//
// Every other job is answered soundly: the probe finds one shot and the
// sound sizes. Each run adds its arguments, as one line, to the file
// "jobs" in the folder it was started from.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "vivirovar/io/raw_decoder_record.h"

namespace {

using namespace vov::io::raw_input;

constexpr int kWidth = 6;
constexpr int kHeight = 4;
// The sensor's border around the picture.
constexpr int kBorder = 2;
constexpr unsigned kSleepSeconds = 30;

void write_all(int fd, const void* bytes, std::size_t size, std::uint64_t offset) {
    const char* from = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t put = ::pwrite(fd, from, size, off_t(offset));
        if (put <= 0) ::_exit(DECODER_NO_RESULT);
        from += put;
        size -= std::size_t(put);
        offset += std::uint64_t(put);
    }
}

void complete() {
    if (::write(DECODER_PROGRESS_FD, &DECODER_COMPLETE, sizeof DECODER_COMPLETE) != sizeof DECODER_COMPLETE)
        ::_exit(DECODER_NO_RESULT);
}

// Adds the run's arguments to the file "jobs" beside the program's name.
void log_job(int argc, char** argv) {
    const std::string self = argv[0];
    const std::size_t slash = self.find_last_of('/');
    if (slash == std::string::npos) return;
    std::string line;
    for (int k = 1; k < argc; ++k) line += (k > 1 ? " " : "") + std::string(argv[k]);
    line += '\n';
    const int fd = ::open((self.substr(0, slash) + "/jobs").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) ::_exit(DECODER_NO_RESULT);
    if (::write(fd, line.data(), line.size()) != ssize_t(line.size())) ::_exit(DECODER_NO_RESULT);
    ::close(fd);
}

// The probe of the shot, as the mode answers it.
void probe(_decoder_result& r, const std::string& mode, int shot) {
    r.raw_count = mode == "two-shots" ? 2 : 1;
    if (mode == "sizes-unknown") return;
    const bool on_end = mode == "two-shots" && shot == 1;
    r.picture_width = on_end ? kHeight : kWidth;
    r.picture_height = on_end ? kWidth : kHeight;
    r.sensor_width = r.picture_width + kBorder;
    r.sensor_height = r.picture_height + kBorder;
    if (mode == "size-negative") r.picture_width = -kWidth;
    if (mode == "size-one-sided") r.picture_height = 0;
    if (mode == "picture-beyond-limit") r.picture_width = r.picture_height = 65536;
    if (mode == "sensor-beyond-limit") {
        r.sensor_width = 16385;
        r.sensor_height = 16384;
    }
}

// The metadata of a small XYZ picture without a thumbnail.
void sound_meta(_decoder_result& r) {
    r.data.sizes.width = r.data.sizes.iwidth = kWidth;
    r.data.sizes.height = r.data.sizes.iheight = kHeight;
    r.data.sizes.raw_width = kWidth + kBorder;
    r.data.sizes.raw_height = kHeight + kBorder;
    std::strcpy(r.data.idata.make, "Stand-in");
    std::strcpy(r.data.idata.model, "Decoder");
    r.data.idata.colors = 3;
    r.data.color.maximum = 4095;
    r.data.other.iso_speed = 100;
    r.data.other.shutter = 0.01f;
    r.data.other.aperture = 8;
}

// The header of a picture of `width` x `height` pixels after the record.
void sound_picture(_decoder_result& r, int width, int height) {
    r.developed = 1;
    r.image.type = LIBRAW_IMAGE_BITMAP;
    r.image.width = static_cast<unsigned short>(width);
    r.image.height = static_cast<unsigned short>(height);
    r.image.colors = 3;
    r.image.bits = 16;
    r.image.data_size = unsigned(width) * unsigned(height) * 3 * sizeof(std::uint16_t);
    r.image_offset = (sizeof r + 15) / 16 * 16;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return DECODER_USAGE;
    const std::string self = argv[0];
    const std::string mode = self.substr(self.find_last_of('/') + 1);
    const std::string job = argv[1];
    log_job(argc, argv);
    if (mode == "crash") ::kill(::getpid(), SIGKILL);

    _decoder_result r;
    std::vector<std::uint16_t> samples;
    if (job == DECODER_PROBE) {
        probe(r, mode, argc > 2 ? std::atoi(argv[2]) : 0);
    } else if (mode == "closed-pipe-then-sleeps") {
        ::close(DECODER_PROGRESS_FD);
        ::sleep(kSleepSeconds);
        return 0;
    } else {
        sound_meta(r);
        if (mode == "wrapping-thumbnail") {
            // A sensor that a preview of that size may come from.
            r.data.sizes.raw_width = r.data.sizes.raw_height = 8000;
            r.thumbnail = 1;
            r.data.thumbnail.tformat = LIBRAW_THUMBNAIL_JPEG;
            r.data.thumbnail.tlength = 256u << 20;
            // Offset and length add up to 16, just past the record's start.
            r.thumbnail_offset = 0 - std::uint64_t(r.data.thumbnail.tlength) + 16;
        } else if (mode == "sparse-thumbnail") {
            constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;
            if (::ftruncate(DECODER_RESULT_FD, off_t(kGiB)) != 0) ::_exit(DECODER_NO_RESULT);
            r.thumbnail = 1;
            r.data.thumbnail.tformat = LIBRAW_THUMBNAIL_JPEG;
            r.thumbnail_offset = 4096;
            r.data.thumbnail.tlength = unsigned(kGiB - r.thumbnail_offset);
        } else if (mode == "flag-7") {
            const std::uint8_t seven = 7;
            std::memcpy(&r.thumbnail, &seven, 1);
        }
        if (job == DECODER_IMAGE) {
            if (mode == "picture-beyond-result") {
                r.data.sizes.iwidth = r.data.sizes.iheight = 8000;
                sound_picture(r, 8000, 8000);
            } else {
                sound_picture(r, mode == "picture-size-disagrees" ? kWidth - 1 : kWidth, kHeight);
                samples.assign(r.image.data_size / sizeof(std::uint16_t), 0x1234);
            }
        }
    }
    write_all(DECODER_RESULT_FD, &r, sizeof r, 0);
    if (!samples.empty())
        write_all(DECODER_RESULT_FD, samples.data(), samples.size() * sizeof samples[0], r.image_offset);
    complete();
    if (mode == "complete-then-sleeps" && job != DECODER_PROBE) ::sleep(kSleepSeconds);
    return 0;
}
