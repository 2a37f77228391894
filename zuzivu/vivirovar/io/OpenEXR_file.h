#pragma once
// The OpenEXR input driver's own classes: the stream adaptor, the opened
// file with its data window, and the image of halves that converts rows to
// float as they are read. Private to the driver; OpenEXR_input.h is the
// driver's face.

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfRgba.h>
#include <OpenEXR/ImfRgbaFile.h>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/io/OpenEXR_input.h"
#include "vivirovar/iobase/zorfstream.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::io::openexr_input {

// OpenEXR's input stream over a standard stream (not owned). A short read
// or a failed seek is OpenEXR's I/O exception.
class _stdistream : public Imf::IStream {
public:
    explicit _stdistream(std::istream& stream) : Imf::IStream(stream_name(stream).c_str()), stream_(stream) {}
    bool read(char c[], int n) override;
    std::uint64_t tellg() override;
    void seekg(std::uint64_t position) override;
    void clear() override;

private:
    std::istream& stream_;
};

// The opened file and its data window.
class _exr_file {
public:
    explicit _exr_file(std::istream& stream);

    // The preview as an 8-bit sRGB bitmap (caller owns); std::runtime_error
    // "No preview" when the file has none.
    image::_bitmap_image_uint8* get_preview() const;

    _stdistream adaptor;
    Imf::RgbaInputFile file;
    int width = 0;
    int height = 0;
    int min_x = 0;
    int min_y = 0;
    int max_x = 0;
    int max_y = 0;
};

// The pixels as OpenEXR delivers them; rows convert to float on reading.
// They are held in bands of rows, each allocated when its rows are about to
// be read, so that a file whose pixel data end early fails before the memory
// of the picture it declares is taken.
class _input_openexr_image : public image::_generic_image, public image::_bitmap_image_source {
public:
    // Takes ownership of meta; band_rows rows per band (at least 1).
    _input_openexr_image(_openexr_meta* meta, int band_rows);
    ~_input_openexr_image() override;

    void read_scan(int row, utils::_autobuf<float>& buf) const override;
    bool is_hdr() const override;

    int band_rows() const { return band_rows_; }
    // Allocates the next band (its rows follow the last band's) and returns
    // its first pixel.
    Imf::Rgba* add_band();

private:
    int width_;
    int height_;
    int band_rows_;
    std::vector<std::unique_ptr<utils::_autobuf<Imf::Rgba>>> bands_;
};

}  // namespace vov::io::openexr_input
