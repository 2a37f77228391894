#pragma once
// The editor's one entry to the vov library.
//
// The first instance() starts the library (vov::init, the file-format
// drivers, the named transformations) and builds the services the editor
// shares: the input driver, the transform driver and the display converter.
// main() calls it on the GUI thread before any other thread exists and
// release() after the event loop; everything in between reaches the library
// through _doraravovoz::instance():
//
//   auto* lib = _doraravovoz::instance();
//   lib->getTransformDriver()->run("brightness", image, params, ctl);
//   lib->getImageConverter()->set_highlight(ev);
//
// The getters hand out the facade's own members; nothing may keep them past
// release(). The probes keep no state and are called from the GUI thread,
// the worker thread and the open dialog's thumbnail thread without locks.

#include <QString>

#include "vivirovar/config_node.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/transformbase/transform_driver.h"
#include "core/display/image_converter.h"

namespace vov::image {
class _generic_image_meta;
class _internal_image;
}

class _bitmap_image_rgb32;

// Brightness survey of a square of an internal image (get_bright_point):
// linear brightness B's minimum and maximum, and the means of B, e and f.
struct _VavMinMax {
    float minB;
    float maxB;
    float meanB;
    float meane;
    float meanf;
};

class _doraravovoz {
public:
    // The facade, made (and the library started) on the first call, once
    // when several threads call at once. A failure leaves no facade and
    // passes to the caller.
    static _doraravovoz* instance();
    // Destroys the facade; the next instance() makes a new one. Only while
    // no other thread uses the facade.
    static void release();

    virtual ~_doraravovoz();
    _doraravovoz(const _doraravovoz&) = delete;
    _doraravovoz& operator=(const _doraravovoz&) = delete;

    // Writes the address of each member into every out-parameter not null.
    void get(vov::configuration::_config_node** input, vov::configuration::_config_node** transform,
             vov::io::_input_driver** in_driver,
             vov::transformation::_transform_driver** tr_driver);
    vov::io::_input_driver* getInputDriver() { return &m_input_driver; }
    vov::transformation::_transform_driver* getTransformDriver() { return &m_transform_driver; }
    _image_converter* getImageConverter() { return &m_image_converter; }

    // The canonical extension (the input driver's name) of the format that
    // owns the path's suffix; std::runtime_error "Unsupported file type"
    // for a suffix no format owns.
    void check_file_type(const QString& path, QString& format);
    // The same as an answer: false (format untouched) where it would throw.
    bool check_file_type_ex(const QString& path, QString& format);
    bool check_file_type(const QString& path);
    // The input parameters that open the file at the path: "file" and the
    // "format" check_file_type finds (whose refusal passes on).
    vov::configuration::_config_params input_params(const QString& path);

    // Probes of a file by its metadata, the format chosen by the suffix; the
    // name goes to the system in the file-system encoding. The library's
    // errors for an unreadable file pass on; when the format's reader yields
    // no metadata the outputs stay untouched.
    void get_image_dimension(const QString& path, int& width, int& height);
    // A new display image (colour type 1, the caller's) of the file's
    // embedded thumbnail; the library's missing-tag error when the metadata
    // has none. A thumbnail that is not exactly 3 channels of its own size
    // gives none.
    void get_thumbnail(const QString& path, _bitmap_image_rgb32** out);
    // The file's metadata (the caller's; may be null).
    void get_image_metadata(const QString& path, vov::image::_generic_image_meta** out);

    // Linear brightness B of the current monitor profile's white.
    float get_monitor_brightness();

    // Surveys the (2r + 1) x (2r + 1) square around (x, y), clipped to the
    // image: minimum and maximum of linear B, means of B, e and f. With no
    // pixel inside, minimum and maximum stay FLT_MAX and FLT_MIN and the
    // means are NaN.
    void get_bright_point(int x, int y, int radius, const vov::image::_internal_image* image,
                          _VavMinMax& out);

private:
    _doraravovoz();

    vov::configuration::_config_node m_input_node;
    vov::configuration::_config_node m_transform_node;
    vov::io::_input_driver m_input_driver;
    vov::transformation::_transform_driver m_transform_driver;
    _image_converter m_image_converter;
};
