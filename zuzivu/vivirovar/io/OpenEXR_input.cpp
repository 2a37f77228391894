#include "vivirovar/io/OpenEXR_input.h"

#include "vivirovar/io/OpenEXR_file.h"

#include <limits>
#include <stdexcept>

#include <OpenEXR/IexErrnoExc.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfPreviewImage.h>

#include "vivirovar/colorspace.h"
#include "vivirovar/io/OpenEXR_errors.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/iobase/thumbnail_image.h"
#include "vivirovar/meta/meta_adapter_object.h"
#include "vivirovar/meta_tag.h"
#include "vivirovar/task_controller.h"

namespace vov::io::openexr_input {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/OpenEXR_input";

}  // namespace

// ---- stream ---------------------------------------------------------------

bool _stdistream::read(char c[], int n) {
    if (n < 0 || !stream_.read(c, n)) throw Iex::EioExc("Unexpected end of file");
    return true;
}

std::uint64_t _stdistream::tellg() {
    const std::streamoff p = stream_.tellg();
    if (p < 0) throw Iex::EioExc("Can't get stream position");
    return std::uint64_t(p);
}

void _stdistream::seekg(std::uint64_t position) {
    if (position > std::uint64_t(std::numeric_limits<std::streamoff>::max()) ||
        !stream_.seekg(std::streamoff(position), std::ios::beg))
        throw Iex::EioExc("Can't seek stream");
}

void _stdistream::clear() { stream_.clear(); }

// ---- file -----------------------------------------------------------------

_exr_file::_exr_file(std::istream& stream) : adaptor(stream), file(adaptor, Imf::globalThreadCount()) {
    const Imath::Box2i& w = file.dataWindow();
    const std::int64_t wide = std::int64_t(w.max.x) - w.min.x + 1;
    const std::int64_t high = std::int64_t(w.max.y) - w.min.y + 1;
    if (wide <= 0 || high <= 0 || std::uint64_t(wide) * std::uint64_t(high) > openexr::G_EXR_MAX_PIXELS)
        throw std::runtime_error("Unsupported data window size");
    width = int(wide);
    height = int(high);
    min_x = w.min.x;
    min_y = w.min.y;
    max_x = w.max.x;
    max_y = w.max.y;
}

image::_bitmap_image_uint8* _exr_file::get_preview() const {
    if (!file.header().hasPreviewImage()) throw std::runtime_error("No preview");
    const Imf::PreviewImage& preview = file.header().previewImage();
    const int w = int(preview.width()), h = int(preview.height());
    if (w <= 0 || h <= 0) throw std::runtime_error("No preview");
    auto image = std::make_unique<image::_bitmap_image_uint8>(
        new image::_bitmap_image_meta(w, h, color::_colorspace_sRGB::create(true)));
    unsigned char* out = image->get_raster().data();
    const Imf::PreviewRgba* in = preview.pixels();
    for (std::size_t k = 0; k < std::size_t(w) * std::size_t(h); ++k) {
        out[3 * k] = in[k].r;
        out[3 * k + 1] = in[k].g;
        out[3 * k + 2] = in[k].b;
    }
    return image.release();
}

// ---- factory and file -----------------------------------------------------

_input_openexr_factory::~_input_openexr_factory() = default;

_input_file_itf* _input_openexr_factory::create_file(std::istream& stream) const {
    return new _input_openexr_file(stream);
}

configuration::_config_node _input_openexr_factory::get_schema() const {
    return configuration::_config_node(OPENEXR_FORMAT_NAME, tr(OPENEXR_FORMAT_DESCRIPTION), {});
}

_input_openexr_file::_input_openexr_file(std::istream& stream) : stream_(stream) {
    openexr::limit_sizes();
    exr_ = openexr::translated(kSource, __LINE__, [&] { return std::make_unique<_exr_file>(stream_); });
}

_input_openexr_file::~_input_openexr_file() = default;

std::string _input_openexr_file::name() const { return OPENEXR_FORMAT_NAME; }

void _input_openexr_file::set_parameters(const configuration::_config_params&) {
    // No parameters.
}

image::_generic_image_meta* _input_openexr_file::create_meta() { return new _openexr_meta(*exr_); }

image::_generic_image* _input_openexr_file::create_image(_task_controller& ctl) {
    auto image = std::make_unique<_input_openexr_image>(new _openexr_meta(*exr_));
    const _exr_file& f = *exr_;
    const std::size_t width = std::size_t(f.width);
    // The pixel (min x, min y) of the data window at the start of the buffer.
    const std::ptrdiff_t origin = std::ptrdiff_t(f.min_x) + std::ptrdiff_t(f.min_y) * std::ptrdiff_t(width);
    openexr::translated(kSource, __LINE__, [&] {
        exr_->file.setFrameBuffer(image->pixels() - origin, 1, width);
        _task_controller_tickable ticks(ctl, f.height);
        for (int i = 0; i < f.height; ++i) {
            ticks.tick();
            exr_->file.readPixels(f.min_y + i, f.min_y + i);
        }
    });
    return image.release();
}

// ---- metadata and image ---------------------------------------------------

_openexr_meta::_openexr_meta(const _exr_file& file)
    : image::_bitmap_image_meta(file.width, file.height, color::_colorspace_sRGB::create(false)) {
    std::unique_ptr<image::_bitmap_image_uint8> preview;
    try {
        preview.reset(file.get_preview());
    } catch (const std::runtime_error&) {
        return;  // no preview: no thumbnail
    }
    const std::unique_ptr<image::_bitmap_image_uint8> thumbnail(create_thumbnail(*preview));
    put_tag(image::VOV_META_THUMBNAIL, image::_meta_tag_write_object::create_tag(*thumbnail));
}

_input_openexr_image::_input_openexr_image(_openexr_meta* meta)
    : image::_generic_image(meta, image::IMGTYPE_BITMAP),
      width_(meta->get_width()),
      pixels_(std::int64_t(meta->get_width()) * meta->get_height()) {}

_input_openexr_image::~_input_openexr_image() = default;

void _input_openexr_image::read_scan(int row, utils::_autobuf<float>& buf) const {
    VOV_ASSERT(row >= 0 && row < get_meta().get_height() && buf.size() >= 3 * width_);
    const Imf::Rgba* in = pixels_.data() + std::size_t(row) * std::size_t(width_);
    float* out = buf.data();
    for (int x = 0; x < width_; ++x) {
        out[3 * x] = float(in[x].r);
        out[3 * x + 1] = float(in[x].g);
        out[3 * x + 2] = float(in[x].b);
    }
}

bool _input_openexr_image::is_hdr() const { return true; }

}  // namespace vov::io::openexr_input
