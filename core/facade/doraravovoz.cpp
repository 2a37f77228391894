#include "core/facade/doraravovoz.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <memory>
#include <mutex>

#include <QFileInfo>

#include "core/document/freed_memory.h"
#include "core/files/supported_file_formats.h"
#include "core/display/bitmap_image_rgb32.h"
#include "core/display/cms_profile.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/config_params.h"
#include "vivirovar/iobase/input_factories.h"
#include "vivirovar/iobase/zorfstream.h"
#include "vivirovar/meta/meta_adapter_object.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/transform/init.h"

namespace {

// The facade, and its address for the threads that find it made: a batch's
// workers reach instance() side by side, and the first of them may be the
// one that makes it. Made and destroyed under the lock only.
std::unique_ptr<_doraravovoz> g_instance;
std::atomic<_doraravovoz*> g_published{nullptr};
std::mutex g_instance_mutex;

// The named transformations live in their pool until the process ends; a
// second registration would clash, so a facade made again after release()
// finds them registered already.
void register_transformations_once() {
    static bool registered = false;
    if (registered) return;
    vov::transformation::init();
    registered = true;
}

}  // namespace

_doraravovoz* _doraravovoz::instance() {
    if (_doraravovoz* made = g_published.load(std::memory_order_acquire)) return made;
    const std::lock_guard<std::mutex> lock(g_instance_mutex);
    if (!g_instance) {
        limit_kept_heap_memory();
        vov::init();
        vov::io::init();
        register_transformations_once();
        g_instance.reset(new _doraravovoz());
        g_published.store(g_instance.get(), std::memory_order_release);
    }
    return g_instance.get();
}

void _doraravovoz::release() {
    const std::lock_guard<std::mutex> lock(g_instance_mutex);
    g_published.store(nullptr, std::memory_order_release);
    g_instance.reset();
}

_doraravovoz::_doraravovoz()
    : m_input_node("input", "input call", {}), m_transform_node("transform", "transform call", {}) {}

_doraravovoz::~_doraravovoz() = default;

void _doraravovoz::get(vov::configuration::_config_node** input,
                       vov::configuration::_config_node** transform,
                       vov::io::_input_driver** in_driver,
                       vov::transformation::_transform_driver** tr_driver) {
    if (input) *input = &m_input_node;
    if (transform) *transform = &m_transform_node;
    if (in_driver) *in_driver = &m_input_driver;
    if (tr_driver) *tr_driver = &m_transform_driver;
}

void _doraravovoz::check_file_type(const QString& path, QString& format) {
    _supported_file_formats(FA_ANY, FT_NONE).find_format(QFileInfo(path).suffix(), format);
}

bool _doraravovoz::check_file_type_ex(const QString& path, QString& format) {
    try {
        check_file_type(path, format);
        return true;
    } catch (const std::exception&) {
        return false;  // the answer is the refusal; its text is not needed
    }
}

bool _doraravovoz::check_file_type(const QString& path) {
    QString format;
    return check_file_type_ex(path, format);
}

vov::configuration::_config_params _doraravovoz::input_params(const QString& path) {
    QString format;
    check_file_type(path, format);
    vov::configuration::_config_params params;
    params.set_string("file", path.toStdWString());
    params.set_string("format", format.toStdWString());
    return params;
}

namespace {

// The metadata of the file as its format's reader gives it; null when the
// driver makes no reader or the reader no metadata.
std::unique_ptr<vov::image::_generic_image_meta> read_metadata(_doraravovoz& lib,
                                                               const QString& path) {
    const vov::configuration::_config_params params = lib.input_params(path);
    // The library's file stream: a reader whose decoder fails names the file.
    vov::io::_basic_zorifstream stream(path.toStdWString(), std::ios::binary);
    const std::unique_ptr<vov::io::_input_file_itf> reader(
        lib.getInputDriver()->create_ifile(params, stream));
    if (!reader) return nullptr;
    return std::unique_ptr<vov::image::_generic_image_meta>(reader->create_meta());
}

}  // namespace

void _doraravovoz::get_image_dimension(const QString& path, int& width, int& height) {
    const auto meta = read_metadata(*this, path);
    if (!meta) return;
    width = meta->get_width();
    height = meta->get_height();
}

void _doraravovoz::get_thumbnail(const QString& path, _bitmap_image_rgb32** out) {
    const auto meta = read_metadata(*this, path);
    if (!meta) return;
    const std::unique_ptr<vov::image::_bitmap_image_uint8> thumbnail(
        vov::image::_meta_tag_read_object<vov::image::_bitmap_image_uint8>::get(
            meta->get_tag("Thumbnail")));
    if (!thumbnail) return;
    const int w = thumbnail->get_meta().get_width();
    const int h = thumbnail->get_meta().get_height();
    // Only exactly three samples a pixel of the thumbnail's own size.
    if (w < 0 || h < 0 || thumbnail->get_meta().get_colorspace().datacount() != 3 ||
        std::size_t(thumbnail->get_raster().size()) != std::size_t(w) * std::size_t(h) * 3)
        return;
    std::unique_ptr<_bitmap_image_rgb32> shown(_bitmap_image_rgb32::create(
        new vov::image::_bitmap_image_meta(w, h, nullptr), _bitmap_image_rgb32::COLOR_BGR));
    shown->set_rgb_data(*thumbnail);
    *out = shown.release();
}

void _doraravovoz::get_image_metadata(const QString& path, vov::image::_generic_image_meta** out) {
    *out = read_metadata(*this, path).release();
}

float _doraravovoz::get_monitor_brightness() {
    const std::unique_ptr<vov::color::_colorspace> monitor(
        _cms_profile::getCurrentMonitorProfile());
    return vov::color::_Vav(monitor->get_white(), -1.f).values[0];
}

void _doraravovoz::get_bright_point(int x, int y, int radius,
                                    const vov::image::_internal_image* image, _VavMinMax& out) {
    const int w = image->get_width();
    const int h = image->get_height();
    const float B0 = image->get_B0();
    out = {FLT_MAX, FLT_MIN, 0.f, 0.f, 0.f};
    // The square clipped to the image, in 64 bits: a large radius neither
    // overflows nor walks rows and columns that are not there.
    const auto first = [](int centre, int r) { return std::max<long long>(0, 0LL + centre - r); };
    const auto last = [](int centre, int r, int size) {
        return std::min<long long>(size - 1LL, 0LL + centre + r);
    };
    int n = 0;
    for (long long row = first(y, radius); row <= last(y, radius, h); ++row) {
        for (long long column = first(x, radius); column <= last(x, radius, w); ++column) {
            const vov::color::_Vav pixel(image->get_vav(int(column), int(row)), B0);
            const float B = pixel.values[0];
            if (B < out.minB) out.minB = B;
            if (B > out.maxB) out.maxB = B;
            out.meanB += B;
            out.meane += pixel.values[1];
            out.meanf += pixel.values[2];
            ++n;
        }
    }
    out.meanB /= float(n);
    out.meane /= float(n);
    out.meanf /= float(n);
}
