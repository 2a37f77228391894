#pragma once
// The loader: opens an image file by name with a named or detected format.
//
//   _config_params params;
//   params.set_string("file", L"/photos/dusk.tif");
//   params.set_string("format", L"auto");       // or a format name or alias
//   params.set_string("tiff.option", L"...");   // reaches the format as "option"
//   std::unique_ptr<_input_file_itf> f(_input_driver().create_ifile(params, stream));
//
// "format" absent or "auto" detects the format from the content (the first
// registered format that accepts it wins); any other text must be a format
// name or alias, matched exactly. Every load writes one line to the
// library's log: "input (<format>)" and then " <key> <value>" for each
// parameter in ascending key order. The chosen format receives the keys that
// begin with its name and a dot, without that prefix.
//
// A caller that must know a picture's size before it decodes it (to weigh
// its memory against the images in flight) opens the file first and decodes
// it later:
//
//   std::unique_ptr<_input_opened> opened(driver.open_image(params));
//   const _image_size size = opened->size();   // from the header; {0, 0}: unknown
//   std::unique_ptr<_internal_image> img(driver.create_image(ctl, cmss, *opened));

#include <istream>
#include <memory>

#include "vivirovar/config_node.h"
#include "vivirovar/config_params.h"
#include "vivirovar/iobase/input_factories.h"
#include "vivirovar/task_controller.h"

namespace vov::image {
class _internal_image;
}  // namespace vov::image

namespace vov::cmss {
class _cmss;
}  // namespace vov::cmss

namespace vov::io {

class _basic_zorifstream;

// An image file opened for loading: its stream, the format's file object
// with its parameters set, and the picture's size from its header. Made by
// _input_driver::open_image; the file object reads the stream, and both
// live as long as this object.
class _input_opened {
public:
    ~_input_opened();
    _input_opened(const _input_opened&) = delete;
    _input_opened& operator=(const _input_opened&) = delete;

    // The picture's size as create_image will make it, as the header states
    // it; {0, 0} when the format cannot tell without decoding.
    _image_size size() const { return size_; }
    // The sensor's size of a camera raw file (the decoder's memory goes by
    // it); {0, 0} for every other format and when unknown.
    _image_size sensor_size() const { return sensor_size_; }
    _input_file_itf& file() { return *file_; }

private:
    friend class _input_driver;
    explicit _input_opened(std::unique_ptr<_basic_zorifstream> stream);

    std::unique_ptr<_basic_zorifstream> stream_;
    std::unique_ptr<_input_file_itf> file_;  // reads stream_: ends before it
    _image_size size_;
    _image_size sensor_size_;
};

class _input_driver {
public:
    // The formats' schemas plus "file" and "format".
    configuration::_config_node get_schema() const;

    // Chooses the format, opens the stream with it and hands it its
    // parameters; the file object is owned by the caller and reads the
    // stream, which must outlive it.
    _input_file_itf* create_ifile(const configuration::_config_params& params,
                                  std::istream& stream) const;

    // Loads the image from the stream: decoding reports progress from 0 to
    // 0.5, the conversion into the internal image from 0.5 to 1. The image is
    // owned by the caller.
    image::_internal_image* create_image(_task_controller& ctl, const cmss::_cmss& cmss,
                                         const configuration::_config_params& params,
                                         std::istream& stream) const;
    // Loads the file named by "file": open_image, then create_image of the
    // opened file.
    image::_internal_image* create_image(_task_controller& ctl, const cmss::_cmss& cmss,
                                         const configuration::_config_params& params) const;

    // Opens the file named by "file" (_brxerror_runtime "Input file '<name>'
    // can't be opened" when it cannot be read), chooses its format as
    // create_ifile does and reads the picture's size from its header. No
    // pixel is decoded and no memory in proportion to the picture is taken.
    std::unique_ptr<_input_opened> open_image(const configuration::_config_params& params) const;
    // Decodes and converts an opened file's picture as create_image with a
    // stream does (progress 0 to 0.5 decoding, 0.5 to 1 the conversion); the
    // image is owned by the caller. Called once per opened file.
    image::_internal_image* create_image(_task_controller& ctl, const cmss::_cmss& cmss,
                                         _input_opened& opened) const;
};

}  // namespace vov::io
