#pragma once
// Test support for the HDR merge: bracketed frames written as small PNM files
// and a test-only input format that reads them back ("mergetest", never
// registered by the library).
//
//   "P6" with maxval 255    8-bit sRGB frame, decoded as a JPEG file is:
//                           sRGB colour space with its tone curve, "ZUZ::B0"
//                           0.02266195 and an "EXIF" block with the exposure
//                           (ExposureTime, FNumber, ISOSpeedRatings)
//   "P6" with maxval 65535  16-bit frame in linear sRGB (no tone curve)
//   "P5" with maxval 255    8-bit grey frame (one channel)
//   "PNUL"                  a file whose decoder gives no image
//
// register_stand_in_driver() adds the format to the input pool once per
// process, after the library's own formats.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <istream>
#include <mutex>
#include <string>
#include <vector>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/common_driver.h"
#include "vivirovar/config_node.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/iobase/input_factories.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_rational.h"
#include "vivirovar/zorerror.h"
#include "support/lcms.h"

namespace vov_test {

inline constexpr float kJpegB0 = 0.02266195f;

// The exposure a frame's EXIF block reports.
struct FrameExposure {
    long shutter_num = 1;
    unsigned long shutter_den = 100;
    long fnumber_num = 8;
    int iso = 100;
};

class StandInFile : public vov::io::_input_file_itf {
public:
    StandInFile(std::istream& stream, std::string magic) : m_stream(stream), m_magic(std::move(magic)) {}
    std::string name() const override { return "mergetest"; }
    void set_parameters(const vov::configuration::_config_params&) override {}
    vov::image::_generic_image_meta* create_meta() override { return nullptr; }

    vov::image::_generic_image* create_image(vov::_task_controller& ctl) override {
        using namespace vov::image;
        if (m_magic == "PNUL") return nullptr;
        int w = 0, h = 0, maxval = 0;
        m_stream >> w >> h >> maxval;
        m_stream.get();
        if (!m_stream || w <= 0 || h <= 0 || w > 4096 || h > 4096)
            throw vov::_brxerror_runtime("bad test frame", "", "stand_in_frames.h", 0);
        const bool grey = m_magic == "P5";
        const bool wide = maxval > 255;
        vov::color::_colorspace* cs = nullptr;
        if (grey)
            cs = grey_space();
        else
            cs = vov::color::_colorspace_sRGB::create(!wide);
        auto* meta = new _bitmap_image_meta(w, h, cs);
        const int channels = grey ? 1 : 3;
        std::vector<unsigned char> bytes(std::size_t(w) * h * channels * (wide ? 2 : 1));
        m_stream.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        _generic_image* out = nullptr;
        if (wide) {
            auto* img = new _bitmap_image_common<unsigned short>(meta);
            for (std::size_t i = 0; i < std::size_t(w) * h * channels; ++i)
                img->get_raster()[i] = (unsigned short)((bytes[2 * i] << 8) | bytes[2 * i + 1]);
            out = img;
        } else {
            auto* img = new _bitmap_image_uint8(meta);
            std::copy(bytes.begin(), bytes.end(), img->get_raster().data());
            meta->put_tag(get_meta_B0(), _meta_tag_write_float::create_tag(kJpegB0));
            // The exposure follows the header as "E num den fnum iso".
            std::string tag;
            FrameExposure x;
            if (m_stream >> tag >> x.shutter_num >> x.shutter_den >> x.fnumber_num >> x.iso) {
                auto& exif = meta->get_format_blocks()["EXIF"];
                exif.put_tag("ExposureTime", _meta_tag_write_rational::create_tag(
                                                 _rational(x.shutter_num, x.shutter_den)));
                exif.put_tag("FNumber", _meta_tag_write_rational::create_tag(_rational(x.fnumber_num, 1)));
                exif.put_tag("ISOSpeedRatings", _meta_tag_write_int::create_tag(x.iso));
            }
            out = img;
        }
        ctl.report_progress(1.f);
        return out;
    }

    // A grey colour space from a gamma-1 grey ICC profile made by lcms2.
    static vov::color::_colorspace* grey_space() {
        cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
        const LcmsProfile grey(cmsCreateGrayProfile(cmsD50_xyY(), linear));
        cmsFreeToneCurve(linear);
        cmsUInt32Number size = 0;
        cmsSaveProfileToMem(grey.handle, nullptr, &size);
        std::string bytes(size, '\0');
        cmsSaveProfileToMem(grey.handle, bytes.data(), &size);
        return vov::color::_colorspace_ICC::create(bytes);
    }

private:
    std::istream& m_stream;
    std::string m_magic;
};

class StandInFactory : public vov::io::_input_factory_itf,
                       public vov::common_driver::_common_subdriver {
public:
    vov::io::_input_file_itf* create_file(std::istream& stream) const override {
        char magic[4] = {};
        stream.read(magic, 2);
        std::string m(magic, 2);
        if (m == "PN") {
            stream.read(magic + 2, 2);
            m = std::string(magic, 4);
        }
        if (!stream || (m != "P6" && m != "P5" && m != "PNUL"))
            throw vov::_brxerror_runtime("Not a merge test frame", "", "stand_in_frames.h", 0);
        return new StandInFile(stream, m);
    }
    vov::configuration::_config_node get_schema() const override {
        return vov::configuration::_config_node("mergetest", "Merge test frames", {});
    }
};

inline void register_stand_in_driver() {
    static std::once_flag once;
    std::call_once(once, [] {
        vov::io::init();
        vov::common_driver::_common_driver::register_subdriver(vov::io::get_input_driver_id(),
                                                               new StandInFactory);
    });
}

// sRGB encoding of a linear value in [0, 1].
inline float srgb_encode(float v) {
    v = std::min(std::max(v, 0.f), 1.f);
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.f / 2.4f) - 0.055f;
}

// Writes w x h interleaved RGB linear values (clipped to [0, 1]) as a frame:
// 8-bit sRGB (rounded) with its exposure, or 16-bit linear (rounded).
inline void write_frame(const std::string& path, int w, int h, const std::vector<float>& rgb,
                        bool sixteen, const FrameExposure& x = {}) {
    std::ofstream os(path, std::ios::binary);
    os << "P6\n" << w << " " << h << "\n" << (sixteen ? 65535 : 255) << "\n";
    for (float v : rgb) {
        const float c = std::min(std::max(v, 0.f), 1.f);
        if (sixteen) {
            const auto q = static_cast<std::uint16_t>(std::lround(c * 65535.f));
            os.put(char(q >> 8));
            os.put(char(q & 0xFF));
        } else {
            os.put(char(std::lround(srgb_encode(c) * 255.f)));
        }
    }
    if (!sixteen)
        os << "\nE " << x.shutter_num << " " << x.shutter_den << " " << x.fnumber_num << " "
           << x.iso << "\n";
}

}  // namespace vov_test
