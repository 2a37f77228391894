/*
 * Implements image states. Each state owns full-precision planes, a display image rendered from
 * them, and a swap file, and can be swapped out to that file and read back. States come from a
 * file (camera raw files are developed according to the white-balance mode) or from an internal
 * image, which resident() wraps and render() turns into a display image. Swap writes run either
 * inline in store() or on a std::async thread started by store_later(). The methods that replace
 * the planes or use the swap file call wait_for_write() first, so at most one write is pending.
 * Every state, including a copy, gets a serial from a process-wide atomic counter.
 */
#include "core/document/historic_image.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <optional>
#include <new>
#include <stdexcept>

#include <QFileInfo>

#include "core/document/bitmap_image_float_ex.h"
#include "core/display/bitmap_image_rgb32.h"
#include "core/facade/doraravovoz.h"
#include "core/files/file_serializer.h"
#include "core/facade/progress_reporter.h"
#include "core/document/raw_development.h"
#include "core/files/supported_file_formats.h"
#include "vivirovar/io/RAW_input.h"
#include "vivirovar/iobase/zorfstream.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/zorerror.h"
#include "vivirovar/zorraw.h"
#include "zuzivu/throwif.h"

namespace {

constexpr const char* kSource = "core/historic_image";
// 12 = two int32 sizes plus one float B0, the head of the record that write_record() lays down.
constexpr size_t kHeaderBytes = 12;  // width, height, B0

using vov::image::_internal_image;
using vov::image::_internal_image_meta;

void set_B0(vov::image::_generic_image_meta& meta, float B0) {
    meta.put_tag(vov::image::get_meta_B0(), vov::image::_meta_tag_write_float::create_tag(B0));
}

// The as-shot white of the "LibRaw" block, (0, 0) when there is none.
vov::color::_ef shot_tone(const vov::image::_generic_image& bitmap) {
    // mget and the lookups throw when the block or the tag is absent; the handler below turns that
    // into the (0, 0) fallback.
    try {
        const auto values = vov::image::_meta_tag_read_float::mget(
            bitmap.get_meta()
                .get_format(vov::io::raw_input::G_LIBRAW_BLOCK)
                .get_tag(vov::io::raw_input::G_SHOT_WHITE_TONE));
        // Fewer than two values also falls through to (0, 0).
        if (values.size() >= 2) return vov::color::_ef(values[0], values[1]);
    } catch (const std::exception&) {
        // No block or no tag: the file has no as-shot white.
    }
    return vov::color::_ef(0.f, 0.f);
}

size_t plane_bytes(const _internal_image& image) {
    // Each factor is widened to size_t before multiplying. For example, 50000 x 50000 = 2.5e9
    // would overflow a 32-bit int, whereas as size_t times 4 it gives 1e10 bytes.
    return size_t(image.get_width()) * size_t(image.get_height()) * sizeof(float);
}

std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> last{0};
    // Pre-increment makes the first serial 1, leaving 0 free for "none". The counter is atomic, so
    // states made on different threads never share a number.
    return ++last;
}

}  // namespace

_historic_image::_historic_image() : m_serial(next_serial()) {}

// Takes a fresh serial, then lets assignment do the deep copy. m_serial is const, so operator=
// never changes it.
_historic_image::_historic_image(const _historic_image& other) : m_serial(next_serial()) { *this = other; }

_historic_image::~_historic_image() {
    // The pending write's lambda captures this and touches m_swap and m_stored, so it must finish
    // before those members are destroyed.
    wait_for_write();
    release_scaled_bitmap();
}

void _historic_image::release_scaled_bitmap() {
    // The pointer stored in m_params is owned by this state. It is deleted as the float bitmap
    // type it was stored as, then erased so that no later call frees it twice.
    if (!m_params.has_pointer(k_scaled_key)) return;
    delete static_cast<const vov::image::_bitmap_image_common<float>*>(
        m_params.get_pointer(k_scaled_key));
    m_params.erase(k_scaled_key);
}

_historic_image* _historic_image::create(const QString& path, vov::ui::common_types::e_wb_type wb,
                                         QSize desktop) {
    try {
        auto state = std::make_unique<_historic_image>();
        _supported_file_formats formats(FA_OPEN, FT_NONE);
        // The file suffix alone decides between raw development and the ordinary loader.
        if (formats.get_type(QFileInfo(path).suffix()) == FT_RAW) {
            state->create_raw(path, wb, desktop);
        } else {
            _internal_image* internal = nullptr;
            state->m_rgb.reset(
                _bitmap_image_rgb32::create(path, &internal, _bitmap_image_rgb32::COLOR_RGB));
            // The loader hands back the internal image through the out-parameter, and it is
            // adopted immediately.
            state->m_internal.reset(internal);
        }
        state->m_swap.reset(_file_serializer::create());
        return state.release();
    } catch (const std::bad_alloc&) {
        throw vov::_brxerror("Out of memory", std::string(), std::string(), 0);
    }
}

_historic_image* _historic_image::create(const _internal_image& image,
                                         vov::_task_controller& controller) {
    return create(std::unique_ptr<_internal_image>(clone_internal_image(image)), controller);
}

_historic_image* _historic_image::create(std::unique_ptr<_internal_image> image,
                                         vov::_task_controller& controller) {
    std::unique_ptr<_historic_image> state = resident(std::move(image));
    // If render throws, the unique_ptr destroys the state and the image it took over.
    state->render(controller);
    return state.release();
}

_historic_image* _historic_image::create_stored(std::unique_ptr<_internal_image> image,
                                                vov::_task_controller& controller) {
    std::unique_ptr<_historic_image> state = resident(std::move(image));
    // The swap file is written on a thread of its own while the display
    // image renders: the write mostly waits on the file system while the
    // render keeps the pool busy, and both only read the planes. The write
    // may go on after the state is handed over, to be shown; whatever needs
    // the file next (the push that swaps the state out, a restore, a copy
    // made into it) waits for it first. A render that fails destroys the
    // state, which waits for the write too.
    state->store_later();
    // Started before the render so the file write and the render overlap.
    state->render(controller);
    return state.release();
}

std::unique_ptr<_historic_image> _historic_image::resident(std::unique_ptr<_internal_image> image) {
    auto state = std::make_unique<_historic_image>();
    state->m_internal = std::move(image);
    state->m_swap.reset(_file_serializer::create());
    return state;
}

void _historic_image::render(vov::_task_controller& controller) {
    m_rgb.reset(_bitmap_image_rgb32::create(*m_internal, _bitmap_image_rgb32::COLOR_RGB, controller));
}

void _historic_image::create_raw(const QString& path, vov::ui::common_types::e_wb_type wb,
                                 QSize desktop) {
    // The planes are replaced below: a write of the old ones ends first.
    wait_for_write();
    _doraravovoz* lib = _doraravovoz::instance();
    vov::configuration::_config_params params = lib->input_params(path);
    params.set_bool("raw.libraw", false);

    _progress_reporter* reporter = _progress_reporter::get();
    reporter->reset();
    reporter->set_task_count(2);

    vov::io::_basic_zorifstream stream(path.toStdWString(), std::ios::in | std::ios::binary);
    std::unique_ptr<vov::io::_input_file_itf> reader(
        lib->getInputDriver()->create_ifile(params, stream));
    std::unique_ptr<vov::image::_generic_image> decoded(reader->create_image(*reporter));
    auto* raw = dynamic_cast<vov::raw::_raw_image*>(decoded.get());
    // dynamic_cast yields null for any other image kind; decoded still owns that image, so it is
    // freed when the throw unwinds.
    if (!raw)
        vov::brxthrowif_impl<vov::_brxerror_runtime>(kSource, __LINE__, "Not a camera raw image",
                                                     QFileInfo(path).fileName().toStdString());
    decoded.release();
    {
        // Scoped so that the processor is destroyed as soon as the bitmap exists.
        vov::raw::_processor processor(raw);
        m_raw_image.reset(processor.create_bitmap(*reporter));
    }

    const vov::color::_ef tone = shot_tone(*m_raw_image);
    const bool overlights = vov::raw::has_overlights(*m_raw_image);
    // A blend is passed only when the image has overlights.
    const std::optional<float> blend =
        overlights ? std::optional<float>(_raw_development::first_blend()) : std::nullopt;

    std::unique_ptr<_internal_image> internal;
    // Modes below WB_MANUAL develop the raw bitmap directly and move it into develop, so the state
    // keeps no raw bitmap. Only as-shot passes the file's tone; the other modes pass (0, 0).
    if (wb < vov::ui::common_types::WB_MANUAL) {
        internal.reset(_raw_development::develop(
            std::move(m_raw_image),
            wb == vov::ui::common_types::WB_AS_SHOT ? tone : vov::color::_ef(0.f, 0.f), blend,
            *reporter));
    } else {
        // Manual mode: the bitmap is fitted to the desktop, and a copy is developed because
        // develop consumes its input. The fitted original stays in m_params together with the tone
        // and overlight flag, so it can be developed again later.
        std::unique_ptr<vov::image::_bitmap_image_common<float>> scaled(
            _raw_development::fit(*m_raw_image, desktop));
        std::unique_ptr<vov::image::_bitmap_image_common<float>> copy(
            _bitmap_image_float_ex::create_copy(*scaled));
        // Frees any screen-size bitmap from an earlier call before the key is reused.
        release_scaled_bitmap();
        m_params.set_float("tone_e", tone.values[0]);
        m_params.set_float("tone_f", tone.values[1]);
        m_params.set_bool("has_overlights", overlights);
        m_params.set_pointer(k_scaled_key, scaled.release());
        internal.reset(_raw_development::develop(std::move(copy), tone, blend, *reporter));
    }
    // m_internal is replaced only after the display image has been built from the new planes.
    m_rgb.reset(_bitmap_image_rgb32::create(*internal, _bitmap_image_rgb32::COLOR_RGB, *reporter));
    m_internal = std::move(internal);
}

_historic_image& _historic_image::operator=(const _historic_image& other) {
    if (this == &other) return *this;
    wait_for_write();
    // The source must be resident.
    if (!other.m_internal) throw std::logic_error("Assertion 'other.m_internal != 0'");
    std::unique_ptr<_internal_image> internal(clone_internal_image(*other.m_internal));
    std::unique_ptr<_bitmap_image_rgb32> rgb;
    // Reuses other's display image when it still has pixels; otherwise renders one from the cloned
    // planes.
    if (other.m_rgb && other.m_rgb->rgba())
        rgb = std::make_unique<_bitmap_image_rgb32>(*other.m_rgb);
    else
        rgb.reset(_bitmap_image_rgb32::create(*internal, _bitmap_image_rgb32::COLOR_RGB,
                                              *_progress_reporter::get()));
    // Every new part is built before any member changes, so a throw above leaves this state as it
    // was.
    std::unique_ptr<_file_serializer> swap(_file_serializer::create());
    m_rgb = std::move(rgb);
    m_internal = std::move(internal);
    m_swap = std::move(swap);
    // The new swap file is empty, so nothing is stored yet and any kept metadata belongs to the
    // old planes.
    m_stored = false;
    m_swapped_meta.reset();
    return *this;
}

_bitmap_image_rgb32* _historic_image::get_rgb_image() const { return m_rgb.get(); }

_internal_image* _historic_image::get_internal_image() const { return m_internal.get(); }

_bitmap_image_rgb32* _historic_image::get_rgb_image(const _historic_image* state) {
    return state ? state->get_rgb_image() : nullptr;
}

_internal_image* _historic_image::get_internal_image(const _historic_image* state) {
    return state ? state->get_internal_image() : nullptr;
}

namespace {

// What the swap file of a resident image receives.
struct _swap_record {
    std::int32_t size[2];
    float B0;
    const float* planes[3];
    size_t plane_bytes;
};

// The record holds pointers into the planes, not copies. They stay valid during a write because
// the code that frees or replaces m_internal waits for the write first.
_swap_record record_of(const _internal_image& image) {
    return {{image.get_width(), image.get_height()},
            image.get_B0(),
            {image.channelb().data(), image.channele().data(), image.channelf().data()},
            plane_bytes(image)};
}

// Fields are written in the order restore() reads them: sizes, B0, then planes b, e and f.
void write_record(_file_serializer& swap, const _swap_record& record) {
    size_t pos = 0;
    const auto put = [&](const void* data, size_t length) {
        swap.write(static_cast<const unsigned char*>(data), length, pos);
    };
    put(record.size, sizeof record.size);
    put(&record.B0, sizeof record.B0);
    for (const float* plane : record.planes) put(plane, record.plane_bytes);
}

}  // namespace

void _historic_image::store() {
    wait_for_write();
    // Nothing to write when the state is swapped out, has no swap file, or the file already holds
    // these planes.
    if (!m_internal || !m_swap || m_stored) return;
    write_record(*m_swap, record_of(*m_internal));
    m_stored = true;
}

void _historic_image::store_later() {
    if (m_writing.valid() || m_stored || !m_internal || !m_swap) return;
    // Everything the write reads is taken here: the other thread touches
    // neither the image's metadata nor anything of this state but the swap
    // file and the flag.
    m_writing = std::async(std::launch::async, [this, record = record_of(*m_internal)] {
        try {
            write_record(*m_swap, record);
            // Set on the writer thread. It is read safely after wait_for_write(), because waiting
            // on the future orders the write before the read.
            m_stored = true;
        } catch (...) {
            // Left unwritten: the next store() writes again and reports the failure.
        }
    });
}

void _historic_image::wait_for_write() {
    if (!m_writing.valid()) return;
    m_writing.wait();
    // Resetting the future makes it invalid again, so a later store_later() can start a new write
    // and further waits return immediately.
    m_writing = {};
}

void _historic_image::release_internal_image() {
    wait_for_write();
    if (m_internal) {
        const auto& meta = m_internal->get_meta();
        // Keeps the width, height, B0 and every other tag, so the image can be rebuilt, and
        // checked, on restore.
        auto kept = std::make_unique<_internal_image_meta>(meta.get_width(), meta.get_height(),
                                                           m_internal->get_B0());
        vov::image::_generic_image_meta::copy_meta(meta, *kept);
        m_swapped_meta = std::move(kept);
        m_internal.reset();
    }
    // Only the display pixels are dropped; the display object itself remains.
    if (m_rgb) m_rgb->release_pixels();
}

void _historic_image::restore() {
    wait_for_write();
    if (m_internal) throw std::runtime_error("Internal image already exist");
    // Without a swap file there is nothing to read, and the state stays swapped out.
    if (!m_swap) return;
    std::int32_t size[2] = {0, 0};
    float B0 = 0.f;
    size_t pos = 0;
    const auto get = [&](void* data, size_t length) {
        m_swap->read(static_cast<unsigned char*>(data), length, pos);
    };
    get(size, sizeof size);
    get(&B0, sizeof B0);
    // The record must hold the planes it announces, of the size the kept
    // metadata says.
    const std::uint64_t w = std::uint64_t(std::int64_t(size[0]));
    const std::uint64_t h = std::uint64_t(std::int64_t(size[1]));
    // The file must hold the 12-byte header plus 12 bytes per pixel (three planes of 4-byte
    // floats). Dividing rather than multiplying avoids overflow. For example, 100 x 50 needs 60012
    // bytes: (60012 - 12) / 12 / 100 = 50, which is not below 50, so it passes. Non-positive sizes
    // are rejected first.
    if (size[0] <= 0 || size[1] <= 0 || (m_swap->get_size() - kHeaderBytes) / 12u / w < h ||
        (m_swapped_meta && (m_swapped_meta->get_width() != size[0] ||
                            m_swapped_meta->get_height() != size[1])))
        throw std::runtime_error("Can't read temporary file");
    // B0 starts as -1 and is set after copy_meta, so the B0 read from the file overrides the kept
    // one.
    auto meta = std::make_unique<_internal_image_meta>(size[0], size[1], -1.f);
    if (m_swapped_meta) vov::image::_generic_image_meta::copy_meta(*m_swapped_meta, *meta);
    set_B0(*meta, B0);
    std::unique_ptr<_internal_image> image(new _internal_image(meta.release(), _internal_image::_unset{}));
    const size_t bytes = plane_bytes(*image);
    get(image->channelb().data(), bytes);
    get(image->channele().data(), bytes);
    get(image->channelf().data(), bytes);
    m_internal = std::move(image);
    m_swapped_meta.reset();
    // The file holds exactly these planes, so the next store() skips the write.
    m_stored = true;
    recreate_image_rgb32_from_internal();
}

void _historic_image::recreate_image_rgb32_from_internal() {
    if (m_internal) render(*_progress_reporter::get());
}

vov::image::_bitmap_image_common<float>* _historic_image::get_raw_image() const {
    VOV_ASSERT(m_raw_image.get() != 0);
    return m_raw_image.get();
}

void _historic_image::set_raw_image(vov::image::_bitmap_image_common<float>* bitmap) {
    // Ownership is taken first, so the bitmap is freed even if the assertion throws.
    std::unique_ptr<vov::image::_bitmap_image_common<float>> owned(bitmap);
    VOV_ASSERT(m_raw_image.get() == 0);
    m_raw_image = std::move(owned);
}

void _historic_image::set_params(const vov::configuration::_config_params& params) {
    // The screen-size bitmap belongs to the state: a map that names another
    // one (or none) frees the old one.
    const void* old_scaled = m_params.get_pointer(k_scaled_key, nullptr);
    // The old bitmap is freed only when the new map names a different pointer or none; the same
    // pointer is kept.
    if (old_scaled && params.get_pointer(k_scaled_key, nullptr) != old_scaled)
        release_scaled_bitmap();
    m_params = params;
}

vov::configuration::_config_params _historic_image::get_params() const { return m_params; }

_internal_image* clone_internal_image(const _internal_image& src) {
    const int width = src.get_width();
    const int height = src.get_height();
    std::unique_ptr<_internal_image> image(
        new _internal_image(new _internal_image_meta(width, height, -1.f), _internal_image::_unset{}));
    // This also replaces the -1 placeholder with src's B0.
    vov::image::_generic_image_meta::copy_meta(src.get_meta(), image->get_meta());  // B0 included
    image->resize_raster(width, height, src.channelb(), src.channele(), src.channelf());
    return image.release();
}
