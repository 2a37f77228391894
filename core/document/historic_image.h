#pragma once
// An image state: one version of the edited image.
//
// A state holds the full-precision internal image (planes b, e, f and B0),
// the display image rendered from it, and a private swap file. The undo
// history keeps only its current state resident; every other state waits in
// its swap file:
//
//   std::unique_ptr<_historic_image> state(_historic_image::create(path, wb, desktop));
//   state->store_later();              // written on a thread of its own
//   state->store();                    // written (the write above waited for), still resident
//   state->release_internal_image();   // planes and display pixels freed
//   state->restore();                  // read back, display image rebuilt
//
// Swap file, native byte order from position 0, no header: int32 width,
// int32 height, float B0, then planes b, e and f of width x height floats.
// The rest of the image's metadata (format blocks such as "EXIF", "LibRaw"
// and "Operations History", the "DPI" and "Thumbnail" tags) stays in memory
// while the state is swapped out and returns with the planes.
//
// A state opened from a camera raw file for manual white balance also holds
// the developed raw bitmap and the parameters "tone_e", "tone_f",
// "has_overlights" and "bitmap_image_scaled" (a screen-size copy the state
// owns), from which the image processor redevelops it.
//
// Progress goes to the process-wide progress reporter. A state is used by
// one thread at a time; the write store_later() starts runs beside it and
// reads only the planes (the size and B0 are taken when it starts), which
// must not change meanwhile: no state's planes change once it is made.

#include <cstdint>
#include <future>
#include <memory>

#include <QSize>
#include <QString>

#include "core/document/wb_type.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"

class _bitmap_image_rgb32;
class _file_serializer;

class _historic_image {
public:
    // The parameter naming the screen-size bitmap the state owns.
    static constexpr const char* k_scaled_key = "bitmap_image_scaled";

    // A new resident state from a file (format by the suffix); camera raw
    // files are developed as `wb` says. `desktop` is the size of the whole
    // desktop, read by the caller on the GUI thread; manual white balance
    // shows the image scaled to fit it (an empty size: not scaled). The
    // library's errors and cancellation pass on; running out of memory is
    // the library error "Out of memory".
    static _historic_image* create(const QString& path, vov::ui::common_types::e_wb_type wb,
                                   QSize desktop = QSize());
    // A new resident state holding a deep copy of image.
    static _historic_image* create(const vov::image::_internal_image& image,
                                   vov::_task_controller& controller);
    // The same taking the image over, for a maker that has no further use
    // for it; a failure destroys it.
    static _historic_image* create(std::unique_ptr<vov::image::_internal_image> image,
                                   vov::_task_controller& controller);
    // The same with its swap file written (store_later()) while the display
    // image renders, for a state bound for the undo history.
    static _historic_image* create_stored(std::unique_ptr<vov::image::_internal_image> image,
                                          vov::_task_controller& controller);

    _historic_image();
    // Deep copies of a resident state: internal and display image and a new
    // swap file. Parameters and raw bitmap are neither copied nor changed.
    _historic_image(const _historic_image& other);
    _historic_image& operator=(const _historic_image& other);
    virtual ~_historic_image();

    // Develops a camera raw file into this state (see create).
    void create_raw(const QString& path, vov::ui::common_types::e_wb_type wb, QSize desktop);

    _bitmap_image_rgb32* get_rgb_image() const;
    vov::image::_internal_image* get_internal_image() const;
    // The same through a state pointer that may be null.
    static _bitmap_image_rgb32* get_rgb_image(const _historic_image* state);
    static vov::image::_internal_image* get_internal_image(const _historic_image* state);

    // Writes the swap file; nothing happens while swapped out or when the
    // file holds the resident planes already (written or read back). A write
    // that store_later() started is waited for first, and made again if it
    // failed.
    void store();
    // Starts writing the swap file on a thread of its own and returns;
    // store(), restore(), release_internal_image(), assignment and the
    // destructor wait for it. A failed write leaves the state unwritten, for
    // the next store() to write and report. Nothing happens while a write is
    // under way, or when store() would do nothing.
    void store_later();
    // Reads the swap file back; std::runtime_error "Internal image already
    // exist" when resident. A failed read leaves the state swapped out with
    // its metadata.
    void restore();
    // Frees the planes and the display pixels, keeping the metadata.
    void release_internal_image();
    bool is_resident() const { return m_internal != nullptr; }

    // Renders the display image again with the current display converter;
    // a failure keeps the old one.
    void recreate_image_rgb32_from_internal();

    // The developed raw bitmap; vov::_brxerror_logic when there is none.
    vov::image::_bitmap_image_common<float>* get_raw_image() const;
    // Takes bitmap over; vov::_brxerror_logic when there is one already.
    void set_raw_image(vov::image::_bitmap_image_common<float>* bitmap);

    void set_params(const vov::configuration::_config_params& params);
    vov::configuration::_config_params get_params() const;

    // A number no other state of this run has had or will have, also one
    // made where a deleted state was: the document tells by it whether its
    // current state is the one last saved. A copy gets its own.
    std::uint64_t serial() const { return m_serial; }

private:
    // A state holding image, with its swap file and no display image yet.
    static std::unique_ptr<_historic_image> resident(std::unique_ptr<vov::image::_internal_image> image);
    // The display image rendered anew from the resident planes; a failure
    // keeps the old one.
    void render(vov::_task_controller& controller);
    void release_scaled_bitmap();
    // Waits for the write store_later() started, if any.
    void wait_for_write();

    std::unique_ptr<_bitmap_image_rgb32> m_rgb;
    std::unique_ptr<vov::image::_internal_image> m_internal;
    std::unique_ptr<_file_serializer> m_swap;
    // The swap file holds the resident planes.
    bool m_stored = false;
    // Everything but the planes of a swapped-out image.
    std::unique_ptr<vov::image::_internal_image_meta> m_swapped_meta;
    std::unique_ptr<vov::image::_bitmap_image_common<float>> m_raw_image;
    vov::configuration::_config_params m_params;
    // The write store_later() started; it sets m_stored when done.
    std::future<void> m_writing;
    const std::uint64_t m_serial;
};

// A deep copy of src (planes, B0 and every other tag and format block); the
// caller owns it.
vov::image::_internal_image* clone_internal_image(const vov::image::_internal_image& src);
