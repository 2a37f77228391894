/*
 * Saves an image as an OpenEXR file. save rejects empty or oversized images, then has colour
 * management render the image into an in-memory half-float RGBA raster (_exr_image) during the
 * first half of the progress range. It then builds a header carrying the chosen compression and a
 * preview made from the thumbnail, and writes every scanline through an adaptor over the standard
 * stream during the second half. set_parameters changes only the compression kept in the file
 * object; OpenEXR's exceptions raised inside the writing lambda pass through openexr::translated.
 */
#include "vivirovar/io/OpenEXR_output.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <Imath/half.h>
#include <OpenEXR/IexErrnoExc.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfPreviewImage.h>
#include <OpenEXR/ImfRgbaFile.h>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/io/OpenEXR_errors.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/iobase/thumbnail_image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::io {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/OpenEXR_output";

// OpenEXR's number of a compression named in G_COMPRESSIONS; none for
// another text.
std::optional<int> compression_number(const std::wstring& text) {
    // Index k is OpenEXR's compression number, because G_COMPRESSIONS is ordered by it; each byte
    // of the name is widened and compared exactly, so L"zip" gives 3 and L"ZIP" gives none.
    for (int k = 0; k < int(std::size(G_COMPRESSIONS)); ++k) {
        const std::string name = G_COMPRESSIONS[k];
        if (text == std::wstring(name.begin(), name.end())) return k;
    }
    return std::nullopt;
}

// The rendered image as OpenEXR takes it; rows arrive as floats.
class _exr_image : public image::_generic_image, public image::_bitmap_image_dest {
public:
    _exr_image(int width, int height)
        : image::_generic_image(new image::_bitmap_image_meta(width, height, color::_colorspace_sRGB::create(false)),
                                image::IMGTYPE_BITMAP),
          width_(width),
          pixels_(std::max<std::int64_t>(1, std::int64_t(width) * height)) {}

    // Each float triple is rounded to half; alpha is never set here, and WRITE_RGB keeps it out of
    // the file.
    void write_scan(int row, const utils::_autobuf<float>& buf) override {
        VOV_ASSERT(row >= 0 && row < get_meta().get_height() && buf.size() >= 3 * width_);
        Imf::Rgba* out = pixels_.data() + std::size_t(row) * std::size_t(width_);
        const float* in = buf.data();
        for (int x = 0; x < width_; ++x) {
            out[x].r = half(in[3 * x]);
            out[x].g = half(in[3 * x + 1]);
            out[x].b = half(in[3 * x + 2]);
        }
    }

    const Imf::Rgba* pixels() const { return pixels_.data(); }

private:
    int width_;
    utils::_autobuf<Imf::Rgba> pixels_;
};

// OpenEXR's output stream over a standard stream (not owned); every write
// and seek is checked.
class _imf_ostream : public Imf::OStream {
public:
    // OpenEXR uses this name as the file name in its messages.
    explicit _imf_ostream(std::ostream& stream) : Imf::OStream("zuz internal"), stream_(stream) {}

    void write(const char c[], int n) override {
        // A negative count or a failed write throws OpenEXR's I/O exception, so the writer stops
        // instead of leaving a silently short file.
        if (n < 0 || !stream_.write(c, n)) throw Iex::EioExc("Can't write to the output stream");
    }
    std::uint64_t tellp() override {
        const std::streamoff p = stream_.tellp();
        if (p < 0) throw Iex::EioExc("Can't get output stream position");
        return std::uint64_t(p);
    }
    void seekp(std::uint64_t position) override {
        // Positions beyond streamoff's range are refused before the cast, which would otherwise
        // turn them negative.
        if (position > std::uint64_t(std::numeric_limits<std::streamoff>::max()) ||
            !stream_.seekp(std::streamoff(position), std::ios::beg))
            throw Iex::EioExc("Can't seek the output stream");
    }

private:
    std::ostream& stream_;
};

class _output_file : public _output_file_itf {
public:
    std::string name() const override { return G_NAME; }

    void set_parameters(const configuration::_config_params& params) override {
        const auto& param = _openexr_output_factory::m_compression;
        // A missing parameter and an unknown text both leave the current compression in place.
        if (!params.has_string(param.name)) return;
        if (const auto number = compression_number(param.get(params))) compression_ = *number;
    }

    void save(const image::_generic_image& image, std::ostream& stream, const cmss::_cmss& cmss,
              _task_controller& ctl) const override {
        const int width = image.get_meta().get_width(), height = image.get_meta().get_height();
        // Unsigned 64-bit product: 70000 x 70000 would overflow int before the comparison with the
        // limit.
        if (width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) > openexr::G_EXR_MAX_PIXELS)
            brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__, tr("Can't save OpenEXR"),
                                               tr("The image is empty or too large"));
        _exr_image out(width, height);
        {
            // Rendering takes progress 0 to 0.5; writing takes 0.5 to 1 below.
            _task_controller_scaled render(ctl, 0.f, 0.5f);
            cmss.convert_from_internal(image, out, render, cmss::RI_PERCEPTUAL);
        }
        const std::unique_ptr<image::_bitmap_image_uint8> thumbnail(create_thumbnail(cmss, image));
        openexr::translated(kSource, __LINE__, [&] {
            _imf_ostream adaptor(stream);
            // Data window (0,0)-(width-1,height-1), pixel aspect 1, screen window centred at 0,0
            // with width 1; ZIP is replaced on the next line.
            Imf::Header header(width, height, 1.f, Imath::V2f(0, 0), 1.f, Imf::INCREASING_Y,
                               Imf::ZIP_COMPRESSION);
            header.compression() = Imf::Compression(compression_);
            {
                const int tw = thumbnail->get_meta().get_width(), th = thumbnail->get_meta().get_height();
                std::vector<Imf::PreviewRgba> preview(std::size_t(tw) * std::size_t(th),
                                                      Imf::PreviewRgba(0, 0, 0, 255));
                // The thumbnail raster is read as three bytes a pixel, and each preview pixel is
                // made opaque with alpha 255.
                const unsigned char* in = thumbnail->get_raster().data();
                for (std::size_t k = 0; k < preview.size(); ++k)
                    preview[k] = Imf::PreviewRgba(in[3 * k], in[3 * k + 1], in[3 * k + 2], 255);
                header.setPreviewImage(Imf::PreviewImage(unsigned(tw), unsigned(th), preview.data()));
            }
            // The thread count passed is OpenEXR's own global one, which is never changed here.
            Imf::RgbaOutputFile file(adaptor, header, Imf::WRITE_RGB, Imf::globalThreadCount());
            _task_controller_scaled write(ctl, 0.5f, 1.f);
            _task_controller_tickable ticks(write, height);
            // xStride 1 and yStride width place pixel (x, y) at pixels()[y * width + x]; out
            // outlives file, so the pointer stays valid.
            file.setFrameBuffer(out.pixels(), 1, std::size_t(width));
            // Rows are written one at a time so that progress advances per scanline.
            for (int y = 0; y < height; ++y) {
                ticks.tick();
                file.writePixels(1);
            }
        });
        // The flush comes after the OpenEXR file has been destroyed, so failures of buffered
        // writes still surface.
        if (!stream.flush()) brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__, tr("Can't write to the output stream"));
    }

private:
    // The default "zip" is in G_COMPRESSIONS, so the dereference always has a value, 3.
    int compression_ = *compression_number(_openexr_output_factory::m_compression.default_value);
};

}  // namespace

_openexr_output_factory::~_openexr_output_factory() = default;

_output_file_itf* _openexr_output_factory::create_file(const image::_generic_image_meta&, bool) const {
    return new _output_file;
}

configuration::_config_node _openexr_output_factory::get_schema() const {
    configuration::_config_node node(G_NAME, tr(G_DESCRIPTION), {});
    node.register_param(m_compression, intl::_dgettext(G_IO_DOMAIN));
    return node;
}

}  // namespace vov::io
