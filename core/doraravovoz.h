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
#include "ui/image_converter.h"

namespace vov::image {
class _internal_image;
}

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
    // The facade, made (and the library started) on the first call. A
    // failure leaves no facade and passes to the caller.
    static _doraravovoz* instance();
    // Destroys the facade; the next instance() makes a new one.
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
