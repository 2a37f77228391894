#include "vivirovar/io/raw_decoding.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <unistd.h>

#include <libraw/libraw.h>

namespace vov::io::raw_input {

namespace {

// Rows of per-model white levels of Canon cameras whose identified level is
// above what the sensor reaches at some ISO speeds.
struct _white_override {
    const char* model;
    std::vector<float> isos;     // empty: any ISO
    std::vector<unsigned> whites;
    long fallback;               // no ISO matches: -1 keeps LibRaw's level
};
const _white_override kWhiteOverrides[] = {
    {"PowerShot S60", {}, {}, 3963},
    {"EOS 30D",
     {100, 1250, 1600, 160, 200, 320, 400, 640, 800},
     {3398, 3168, 4071, 3168, 4071, 3168, 4071, 3168, 4071},
     -1},
    {"EOS 40D", {100, 160, 200, 320, 640, 1250}, {13824, 12743, 16227, 12743, 12743, 12662}, -1},
    {"EOS 50D", {200}, {13433}, -1},
    {"EOS 5D Mark II", {100, 160, 320, 640, 1250}, {15760, 12810, 12811, 12811, 12811}, 12810},
};

// LibRaw's report of damaged data, which by default goes to standard
// error: the damage shows in the codes LibRaw returns.
void ignore_data_error(void*, const char*, const int) {}

// LibRaw's progress, written to the descriptor the handler's data points
// at. A caller that stopped reading ends the program through SIGPIPE.
int relay_progress(void* data, LibRaw_progress stage, int iteration, int expected) {
    const int fd = *static_cast<const int*>(data);
    const _decoder_progress record{std::int32_t(stage), iteration, expected};
    // One record is far below PIPE_BUF: it is written whole or not at all.
    while (::write(fd, &record, sizeof record) < 0 && errno == EINTR) {
    }
    return 0;
}

// LibRaw, with a look at how it will load the thumbnail.
class _processor : public LibRaw {
public:
    _processor() : LibRaw(0) { set_dataerror_handler(&ignore_data_error, nullptr); }

    // Whether unpack_thumb can load the thumbnail safely. Only JPEG and
    // 8-bit RGB thumbnails are ever decoded, so LibRaw is asked to load only
    // those: LibRaw 0.20 reads layered thumbnails past the buffer it makes
    // for them. Thumbnails that LibRaw decodes from raw data (the Kodak
    // loaders) go into a buffer sized for the main picture, and each of the
    // thumbnail's rows (both sides rounded up to even) is written there: a
    // thumbnail larger than the picture would overrun it.
    bool thumbnail_fits() const {
        if (write_thumb != &_processor::jpeg_thumb && write_thumb != &_processor::ppm_thumb) return false;
        if (!thumb_load_raw) return true;
        const libraw_thumbnail_t& t = imgdata.thumbnail;
        const std::int64_t pixels = std::int64_t(t.theight + (t.theight & 1)) * (t.twidth + (t.twidth & 1));
        return pixels <= std::int64_t(imgdata.sizes.iheight) * imgdata.sizes.iwidth;
    }

    // The samples dcraw_make_mem_image would hand over, written at
    // `samples` rows of `stride` bytes apart instead of into memory of its
    // own: the output curve it sets up first (gamma and brightness as the
    // options say, the white at 0x2000 << 3 as it is without automatic
    // brightness, which develop() always turns off), then the same copy.
    int copy_developed(void* samples, int stride) {
        gamma_curve(imgdata.params.gamm[0], imgdata.params.gamm[1], 2, int((0x2000 << 3) / imgdata.params.bright));
        return copy_mem_image(samples, stride, 0);
    }
};

// A LibRaw object for one step, recycled whenever the step ends.
class _libraw {
public:
    _libraw() : m_processor(std::make_unique<_processor>()) {}
    ~_libraw() { m_processor->recycle(); }
    _libraw(const _libraw&) = delete;
    _libraw& operator=(const _libraw&) = delete;
    _processor* operator->() { return m_processor.get(); }
    libraw_data_t& data() { return m_processor->imgdata; }

private:
    std::unique_ptr<_processor> m_processor;
};

// Starts reading from the first byte, whatever the stream went through.
void rewind(_istream_datastream& data) {
    data.stream().clear();
    data.stream().seekg(0);
}

// The white level the sensor of some Canon models really reaches, or -1.
long white_override(const libraw_data_t& d) {
    if (std::strcmp(d.idata.make, "Canon") != 0) return -1;
    const float iso = d.other.iso_speed;
    for (const _white_override& row : kWhiteOverrides) {
        if (std::strcmp(d.idata.model, row.model) != 0) continue;
        for (std::size_t k = 0; k < row.isos.size(); ++k)
            if (std::fabs(iso - row.isos[k]) < 1.0f) return long(row.whites[k]);
        return row.fallback;
    }
    return -1;
}

// Whether LibRaw describes the camera's colours as red, green and blue: "RGB",
// or "RGBG" for the three colours of a Bayer mosaic with its second green.
bool rgb_camera(const libraw_iparams_t& idata) {
    return idata.colors == 3 && (std::strcmp(idata.cdesc, "RGB") == 0 || std::strcmp(idata.cdesc, "RGBG") == 0);
}

}  // namespace

// The LibRaw object of a developed picture, kept for its copy.
struct _raw_decoding::_developed {
    // The progress handler's data, which outlives the LibRaw object.
    int progress_fd;
    _libraw raw;
};

_raw_decoding::_raw_decoding(_istream_datastream& data)
    : m_data(data), m_result(std::make_unique<_decoder_result>()) {}

_raw_decoding::~_raw_decoding() = default;

void _raw_decoding::probe(int shot) {
    rewind(m_data);
    _libraw raw;
    raw.data().params.shot_select = unsigned(shot);
    _decoder_result& out = *m_result;
    out.probe_code = raw->open_datastream(&m_data);
    out.raw_count = int(raw.data().idata.raw_count);
    if (out.probe_code != LIBRAW_SUCCESS) return;
    const libraw_image_sizes_t& sizes = raw.data().sizes;
    out.sensor_width = sizes.raw_width;
    out.sensor_height = sizes.raw_height;
    // The sizes read_meta hands on, by the same steps.
    if (raw->adjust_sizes_info_only() != LIBRAW_SUCCESS) return;
    out.picture_width = sizes.iwidth;
    out.picture_height = sizes.iheight;
}

void _raw_decoding::read_meta(int shot) {
    rewind(m_data);
    _libraw raw;
    raw.data().params.shot_select = unsigned(shot);
    int r = raw->open_datastream(&m_data);
    if (r == LIBRAW_SUCCESS) r = raw->adjust_sizes_info_only();
    // A thumbnail LibRaw cannot load safely is left out.
    bool loaded = r == LIBRAW_SUCCESS && raw->thumbnail_fits();
    if (loaded) {
        r = raw->unpack_thumb();
        // A file without an embedded preview opens without a thumbnail.
        if (r == LIBRAW_NO_THUMBNAIL) {
            r = LIBRAW_SUCCESS;
            loaded = false;
        }
    }
    _decoder_result& out = *m_result;
    out.meta_code = r;
    if (r != LIBRAW_SUCCESS) return;
    out.data = raw.data();
    out.rgb_camera = rgb_camera(out.data.idata) ? DECODER_YES : DECODER_NO;
    const libraw_thumbnail_t& t = raw.data().thumbnail;
    out.thumbnail = loaded && t.thumb ? DECODER_YES : DECODER_NO;
    if (out.thumbnail == DECODER_YES) m_thumbnail.assign(t.thumb, t.tlength);
}

void _raw_decoding::develop(int shot, bool camera_wb, bool standard, int progress_fd) {
    rewind(m_data);
    m_developed.reset();
    auto developed = std::make_unique<_developed>();
    developed->progress_fd = progress_fd;
    _libraw& raw = developed->raw;
    libraw_data_t& d = raw.data();
    if (progress_fd >= 0) raw->set_progress_handler(&relay_progress, &developed->progress_fd);
    d.params.shot_select = unsigned(shot);
    d.params.use_camera_wb = camera_wb ? 1 : 0;
    int r = raw->open_datastream(&m_data);
    d.params.output_bps = 16;
    d.params.gamm[0] = 1.0;
    d.params.gamm[1] = 1.0;
    d.params.no_auto_bright = 1;
    d.params.user_qual = 0;
    d.params.output_color = rgb_camera(d.idata) ? 0 : 5;
    if (r == LIBRAW_SUCCESS) r = raw->unpack();
    const long white = white_override(d);
    if (white >= 0) {
        // Processing starts again from the colour data saved by unpack.
        d.color.maximum = unsigned(white);
        d.rawdata.color.maximum = unsigned(white);
    }
    const bool undeveloped = !standard && rgb_camera(d.idata);
    if (undeveloped) {
        for (float& m : d.params.user_mul) m = 1.0f;
        d.params.highlight = 1;
        d.params.no_auto_bright = 1;
    }
    if (r == LIBRAW_SUCCESS) r = raw->dcraw_process();
    // The memory image's header, as dcraw_make_mem_image fills it; one whose
    // size its header cannot hold is too big.
    int width = 0, height = 0, colors = 0, bits = 0;
    if (r == LIBRAW_SUCCESS) raw->get_mem_image_format(&width, &height, &colors, &bits);
    const std::uint64_t size = std::uint64_t(height) * std::uint64_t(width) * std::uint64_t(bits / 8) * std::uint64_t(colors);
    if (r == LIBRAW_SUCCESS && size > std::numeric_limits<unsigned>::max()) r = LIBRAW_TOO_BIG;
    _decoder_result& out = *m_result;
    out.image_code = r;
    out.undeveloped = undeveloped ? DECODER_YES : DECODER_NO;
    out.developed = r == LIBRAW_SUCCESS ? DECODER_YES : DECODER_NO;
    if (out.developed != DECODER_YES) return;
    out.image.type = LIBRAW_IMAGE_BITMAP;
    out.image.width = static_cast<unsigned short>(width);
    out.image.height = static_cast<unsigned short>(height);
    out.image.colors = static_cast<unsigned short>(colors);
    out.image.bits = static_cast<unsigned short>(bits);
    out.image.data_size = unsigned(size);
    m_developed = std::move(developed);
}

int _raw_decoding::stride(const libraw_processed_image_t& image) { return image.width * (image.bits / 8) * image.colors; }

int _raw_decoding::copy_picture(void* samples) {
    return m_developed->raw->copy_developed(samples, stride(m_result->image));
}

}  // namespace vov::io::raw_input
