#pragma once
// Input format "raw": camera raw files, read through LibRaw.
//
//   std::unique_ptr<_input_file_itf> f(_input_raw_factory().create_file(stream));
//   f->set_parameters(params);                 // "shot", "camwb", "libraw"
//   std::unique_ptr<_generic_image> img(f->create_image(ctl));
//
// Opening is the probe: a stream that LibRaw does not identify (or an empty
// one) throws _brxerror_runtime with LibRaw's text. The probe also reads the
// sizes of the first shot, the picture's and the sensor's, which image_size
// and sensor_size give without a further run (another shot is probed when
// they are asked for, and refused likewise). Every operation parses the
// stream again with a LibRaw object of its own, from offset 0, in the
// decoder program (raw_decoder_process.h), which reads the file the stream
// reads (a copy of the bytes of a stream that is no file): a file on which
// LibRaw crashes ends that program, and the operation throws
// _decoder_failure, a _brxerror_runtime naming the file. What the program
// hands back is checked before anything is taken on its word: a result
// whose sizes, offsets or flags LibRaw could not have made is refused the
// same way, before memory is taken for what it announces. A decoder
// program that cannot be run at all (not installed, not startable, the
// system short of descriptors or memory) is _decoder_unavailable for a
// camera raw file; the probe of a file that is none (camera_raw_signature)
// then fails as any other format's refusal, with the same text.
//
// Two decoding paths:
//   standard ("libraw" true, or a camera whose colours are not red, green
//   and blue; LibRaw describes an RGB camera as "RGB", or "RGBG" for a
//   Bayer mosaic):
//     LibRaw develops the picture (bilinear demosaicing, its daylight white
//     or with "camwb" the camera's, clipped highlights, linear 16 bits) into
//     a _bitmap_image_common<unsigned short> in the camera's linear RGB, or
//     in XYZ for other sensors;
//   camera RGB ("libraw" false and an RGB camera): unit white-balance
//     multipliers and unclipped highlights into a raw::_raw_image, which the
//     raw development helpers (zorraw.h) white-balance and blend later.
//
// The metadata: the colour space (camera RGB as the matrix sRGB-to-XYZ x
// rgb_cam, else XYZ), "ZUZ::B0" = G_RAW_B0_WHITE / LibRaw's white level (left
// out for a white level of 0), the embedded thumbnail (256 pixels; left out
// when it cannot be decoded, or when LibRaw could only load it past its own
// buffer), the block "LibRaw":
//
//   "Make", "Model", "Description", "Artist"        string
//   "ISO Speed", "Shutter", "Aperture",              float (the EXIF or Nikon
//     "Focal Length"                                 ISO when LibRaw has none)
//   "Timestamp", "Shot Order"                        int
//   "Shot White Tone", "Camera White"                float (e, f), camera-RGB
//                                                    path only
//
// and the blocks "EXIF" (for TIFF-based files), "TIFF" (empty) and "CRW"
// (for CIFF files). "Camera White" is the chromaticity a daylight-neutral
// surface has in the undeveloped image; "Shot White Tone" the offset of the
// as-shot white from it ((0, 0) when the file has no usable as-shot white).
//
// Failures of LibRaw are _brxerror_runtime with LibRaw's text; cancelling
// through the task controller while LibRaw works ends create_image with
// _brxerror_cancelled (the decoder program is killed).

#include <istream>
#include <memory>
#include <string>

#include <libraw/libraw_types.h>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/color.h"
#include "vivirovar/iobase/input_factories.h"
#include "vivirovar/iobase/orientation.h"

namespace vov::io::raw_input {

inline constexpr const char* RAW_FORMAT_NAME = "raw";
inline constexpr const char* RAW_FORMAT_DESCRIPTION = "Camera raw data input, https://www.libraw.org/ based";
// The options. The shot's upper limit is the file's count of shots, so its
// check stays with the file.
inline constexpr configuration::_int_param RAW_SHOT{
    "shot", "Select specific shot from raw file, started from 0", 0};
inline constexpr configuration::_bool_param RAW_CAM_WB{"camwb", "Use camera white balance", false};
inline constexpr configuration::_bool_param RAW_LIBRAW{
    "libraw", "Use standard libraw processing, ZUZ otherwise", true};

// The block of the shooting data and its white chromaticities.
inline constexpr const char* G_LIBRAW_BLOCK = "LibRaw";
inline constexpr const char* G_SHOT_WHITE_TONE = "Shot White Tone";
inline constexpr const char* G_CAMERA_WHITE = "Camera White";
inline constexpr const char* G_CRW_BLOCK = "CRW";

// "ZUZ::B0" x white level: 256 x 0.08852325, the float 0x41B54BAD.
inline constexpr float G_RAW_B0_WHITE = 22.661951f;

class _istream_datastream;
class _decoder_input;
class _decoder_output;

class _input_raw_factory : public _input_factory_itf, public common_driver::_common_subdriver {
public:
    ~_input_raw_factory() override;
    // The probe; the file reads the stream, which must outlive it.
    _input_file_itf* create_file(std::istream& stream) const override;
    configuration::_config_node get_schema() const override;
};

// The sizes a probe read for a shot: the picture's as create_meta and
// create_image give it, and the sensor's.
struct _raw_sizes {
    _image_size picture;
    _image_size sensor;
};

class _input_raw_file : public _input_file_itf {
public:
    // Use the factory; `raw_count` is the number of shots LibRaw found in
    // the input, the stream's bytes for the decoder program, `sizes` those
    // of shot 0.
    _input_raw_file(std::istream& stream, int raw_count, std::unique_ptr<_decoder_input> input,
                    _raw_sizes sizes = {});
    ~_input_raw_file() override;

    std::string name() const override;
    // "shot" (0 .. raw count - 1, else _brxerror_bad_argument "Illegal shot
    // number" and nothing is stored), "camwb", "libraw".
    void set_parameters(const configuration::_config_params& params) override;
    // A raw::_raw_image on the camera-RGB path, else a 16-bit bitmap.
    image::_generic_image* create_image(_task_controller& controller) override;
    image::_generic_image_meta* create_meta() override;
    // The shot's picture and sensor sizes from its probe: shot 0's from the
    // factory's, another's from a probe run the first time they are asked
    // for.
    _image_size image_size() override;
    _image_size sensor_size() override;

    // LibRaw's progress handler, called with each record of the decoder
    // program; data is the _task_controller. Reports (k + iteration /
    // expected) / 31 for the stage 2^k and returns 1 (stop) when the
    // controller throws.
    static int progress_callback(void* data, LibRaw_progress stage, int iteration, int expected);
    // The chromaticity of the Vav white at brightness 1, rendered into the
    // 3-channel colour space and divided by the first three multipliers. A
    // set with a multiplier that is not a positive number counts as unit
    // multipliers.
    static color::_ef _get_color(const color::_colorspace& colorspace, const float* multipliers);
    // The 8-bit thumbnail (at most 256 pixels on its longer side) of a JPEG
    // or 8-bit RGB thumbnail; _brxerror_runtime "Can''t decompress thumbnail"
    // for other formats, for a bitmap with fewer bytes than its size and for
    // a JPEG preview that declares more than `max_pixels` pixels (a preview
    // is never larger than the sensor; its header is not trusted further).
    // The thumbnail is turned upright by `o`, the orientation of the stored
    // preview, unless the preview is a JPEG that records an EXIF Orientation
    // of its own, by which the JPEG input has turned it already.
    static image::_bitmap_image_uint8* _extract_thumbnail(const libraw_thumbnail_t& thumbnail,
                                                          std::uint64_t max_pixels,
                                                          unsigned o = orientation::UPRIGHT);

    // What create_meta and create_image make of the decoder program's
    // output (run_decoder's, or a result file read back): the metadata, and
    // the decoded picture with it. A result whose picture disagrees with its
    // metadata, or that its file does not hold, is refused
    // (_decoder_output::refuse, require) before the raster is allocated.
    image::_bitmap_image_meta* meta_of(const _decoder_output& decoded);
    image::_generic_image* image_of(const _decoder_output& decoded);
    // The sizes a probe's output records, checked: each side not negative,
    // both sides 0 (unknown) or both positive, at most G_MAX_PIXELS pixels;
    // anything else is a result LibRaw did not make (_decoder_output::refuse).
    static _raw_sizes sizes_of(const _decoder_output& probed);

private:
    // The camera-RGB path: "libraw" false and an RGB camera.
    bool camera_rgb(bool rgb_camera) const;
    // The sizes of the shot chosen now.
    const _raw_sizes& sizes();

    std::unique_ptr<_istream_datastream> m_data;
    std::unique_ptr<_decoder_input> m_input;
    int m_shot = RAW_SHOT.default_value;
    int m_raw_count = 0;
    bool m_camera_wb = RAW_CAM_WB.default_value;
    bool m_standard = RAW_LIBRAW.default_value;
    // The sizes of shot m_sizes_shot.
    _raw_sizes m_sizes;
    int m_sizes_shot = 0;
};

}  // namespace vov::io::raw_input
