#include "vivirovar/io/RAW_input.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <sstream>
#include <vector>

#include <libraw/libraw.h>

#include "vivirovar/cmss/cms.h"
#include "vivirovar/cmss/rendering_intent.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/Jpeg_input.h"
#include "vivirovar/io/crw_meta.h"
#include "vivirovar/io/exif_read.h"
#include "vivirovar/io/exif_tables.h"
#include "vivirovar/io/raw_datastream.h"
#include "vivirovar/io/raw_decoder_process.h"
#include "vivirovar/io/raw_signature.h"
#include "vivirovar/io/tiff_meta.h"
#include "vivirovar/iobase/image_limits.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/iobase/orientation.h"
#include "vivirovar/iobase/thumbnail_image.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/iobase/tifffile.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_object.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/meta_tag.h"
#include "vivirovar/utils/charconv.h"
#include "vivirovar/zorraw.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov::io::raw_input {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/RAW_input";
constexpr int kProbeLine = 434;
constexpr int kShotLine = 456;
constexpr int kDecodeLine = 673;
constexpr int kMetaLine = 756;
constexpr int kNikonIsoLine = 1093;
constexpr int kGetColorLine = 1128;

// The tag of the ISO code in the IFD of a Nikon type-2 maker note.
constexpr unsigned kNikonIsoTag = 37;
constexpr char kNikonSignature[] = {'N', 'i', 'k', 'o', 'n', 0x00, 0x02};
constexpr std::size_t kNikonHeader = 10;
constexpr float kNikonIsos[] = {6,   8,   10,  12,  16,   20,   25,   32,   40,   50,   64,
                                80,  100, 125, 160, 200,  250,  320,  400,  500,  640,  800,
                                1000, 1250, 1600, 2000, 2500, 3200, 4000, 5000, 6400};

// The sRGB primaries (linear) to XYZ, rows X, Y, Z.
constexpr float kSrgbToXyz[3][3] = {{0.412453f, 0.357580f, 0.180423f},
                                    {0.212671f, 0.715160f, 0.072169f},
                                    {0.019334f, 0.119193f, 0.950227f}};

// The number of progress stages of LibRaw (one bit each).
constexpr float kProgressStages = 31.0f;

// The Orientation of LibRaw's flip (bit 2: rows and columns swapped, bit 1:
// upside down, bit 0: mirrored), which LibRaw applies to the developed
// picture but not to the embedded thumbnail.
unsigned orientation_of_flip(int flip) {
    static constexpr unsigned kOrientations[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return flip >= 0 && flip < 8 ? kOrientations[flip] : orientation::UPRIGHT;
}

[[noreturn]] void fail_libraw(int line, int code) {
    brxthrowif_impl<_brxerror_runtime>(kSource, line, LibRaw::strerror(code));
}

// Starts reading from the first byte, whatever the stream went through.
void rewind(std::istream& stream) {
    stream.clear();
    stream.seekg(0);
}

// A text field of LibRaw (Latin-1, NUL-terminated within its array).
template <std::size_t N>
image::_meta_tag text_tag(const char (&field)[N]) {
    return image::_meta_tag_write_string::create_tag(
        utils::_charconv::latin12wcs(std::string(field, strnlen(field, N))));
}

image::_meta_tag float_tag(float v) { return image::_meta_tag_write_float::create_tag(v); }

bool usable(const float* multipliers) {
    for (int c = 0; c < 3; ++c)
        if (!(multipliers[c] > 0.0f) || !std::isfinite(multipliers[c])) return false;
    return true;
}

// The camera's linear RGB for a camera LibRaw describes as red, green and
// blue, else XYZ.
color::_colorspace* colorspace_of(const libraw_data_t& d, bool rgb_camera) {
    if (!rgb_camera) return color::_colorspace_XYZ::create();
    float m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 3; ++k) s += kSrgbToXyz[i][k] * d.color.rgb_cam[k][j];
            m[i][j] = s;
        }
    return color::_colorspace_RGB::create(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0],
                                          m[2][1], m[2][2]);
}

// The ISO speed a Nikon maker note records, 0 when the file has none.
float nikon_iso(std::istream& stream) {
    rewind(stream);
    tiff::_tifffile file(stream);
    if (file.get().empty()) return 0;
    auto& reader = file.get_reader();
    const unsigned exif_offset = file.get().front()->find_uint(tiff::tags::ExifIFD);
    reader->clear();
    reader->seekg(exif_offset);
    const tiff::_ifd exif(reader);
    const tiff::_tagbase& note = exif.find_tag(tiff::tags::MakerNote);
    if (note.get_type() != tiff::_tagbase::UNDEFINED) return 0;
    const std::string& bytes = note.get_undefined();
    if (bytes.size() < kNikonHeader || std::memcmp(bytes.data(), kNikonSignature, sizeof kNikonSignature) != 0)
        return 0;
    std::istringstream inner(bytes.substr(kNikonHeader));
    tiff::_tifffile maker(inner);
    if (maker.get().empty()) return 0;
    const tiff::_tagbase& iso_tag = maker.get().front()->find_tag(kNikonIsoTag);
    if (iso_tag.get_type() != tiff::_tagbase::UNDEFINED || iso_tag.get_undefined().empty()) return 0;
    const float code = float(static_cast<unsigned char>(iso_tag.get_undefined()[0]));
    float iso = 0;
    for (float v : kNikonIsos)
        if (std::fabs(12.0f * std::log(v / 100.0f) + 60.0f - code) < 1.0f) {
            iso = v;
            break;
        }
    VOV_ASSERT_AT(kNikonIsoLine, iso != 0);
    return iso;
}

// LibRaw's progress in the decoder program, reported to the controller by
// the progress handler as it arrives. While LibRaw is silent the last report
// is made again, so that a cancel stops the program between LibRaw's own
// reports too.
class _progress_watch : public _decoder_watch {
public:
    explicit _progress_watch(_task_controller& controller) : m_controller(controller) {}
    bool progress(const _decoder_progress& record) override {
        m_last = record;
        return report();
    }
    bool idle() override { return report(); }

private:
    bool report() {
        return _input_raw_file::progress_callback(&m_controller, LibRaw_progress(m_last.stage), m_last.iteration,
                                                  m_last.expected) == 0;
    }

    _task_controller& m_controller;
    _decoder_progress m_last{0, 0, 0};
};

}  // namespace

// ---- factory ----------------------------------------------------------------

_input_raw_factory::~_input_raw_factory() = default;

_input_file_itf* _input_raw_factory::create_file(std::istream& stream) const {
    rewind(stream);
    _istream_datastream data(stream);
    // LibRaw measures files by their size; an empty or unmeasurable stream
    // holds no picture.
    if (data.size() <= 0) fail_libraw(kProbeLine, LIBRAW_FILE_UNSUPPORTED);
    std::unique_ptr<_decoder_input> input;
    std::optional<_decoder_output> out;
    try {
        input = std::make_unique<_decoder_input>(stream);
        out.emplace(run_decoder(decoder_program(), {DECODER_PROBE}, *input, nullptr));
    } catch (const _decoder_unavailable& e) {
        // Without its decoder no file is read here. That is the error of a
        // camera raw file; a file of another format is merely not this
        // format's, and the same words say why.
        if (camera_raw_signature(stream)) throw;
        fail(kSource, kProbeLine, std::string(e.what()));
    }
    if (out->result().probe_code != LIBRAW_SUCCESS) fail_libraw(kProbeLine, out->result().probe_code);
    return new _input_raw_file(stream, out->result().raw_count, std::move(input), _input_raw_file::sizes_of(*out));
}

configuration::_config_node _input_raw_factory::get_schema() const {
    configuration::_config_node node(RAW_FORMAT_NAME, tr(RAW_FORMAT_DESCRIPTION), {});
    const intl::_dgettext domain(G_IO_DOMAIN);
    node.register_param(RAW_SHOT, domain);
    node.register_param(RAW_CAM_WB, domain);
    node.register_param(RAW_LIBRAW, domain);
    return node;
}

// ---- file ---------------------------------------------------------------------

_input_raw_file::_input_raw_file(std::istream& stream, int raw_count, std::unique_ptr<_decoder_input> input,
                                 _raw_sizes sizes)
    : m_data(std::make_unique<_istream_datastream>(stream)),
      m_input(std::move(input)),
      m_raw_count(raw_count),
      m_sizes(sizes) {}

_input_raw_file::~_input_raw_file() = default;

std::string _input_raw_file::name() const { return RAW_FORMAT_NAME; }

void _input_raw_file::set_parameters(const configuration::_config_params& params) {
    const int shot = RAW_SHOT.get(params);
    if (shot < 0 || shot >= m_raw_count)
        brxthrowif_impl<_brxerror_bad_argument>(
            kSource, kShotLine, tr("Illegal shot number"),
            utils::_mformat(tr("Shot number should be nonnegative and less than {0}")) % m_raw_count);
    m_shot = shot;
    m_camera_wb = RAW_CAM_WB.get(params);
    m_standard = RAW_LIBRAW.get(params);
}

bool _input_raw_file::camera_rgb(bool rgb_camera) const { return !m_standard && rgb_camera; }

_raw_sizes _input_raw_file::sizes_of(const _decoder_output& probed) {
    const _decoder_result& r = probed.result();
    const auto checked = [&](std::int32_t width, std::int32_t height) -> _image_size {
        if (width == 0 && height == 0) return {};
        if (width <= 0 || height <= 0 || image_too_large(std::uint64_t(width), std::uint64_t(height)))
            probed.refuse();
        return {int(width), int(height)};
    };
    return {checked(r.picture_width, r.picture_height), checked(r.sensor_width, r.sensor_height)};
}

const _raw_sizes& _input_raw_file::sizes() {
    if (m_sizes_shot != m_shot) {
        const _decoder_output out =
            run_decoder(decoder_program(), {DECODER_PROBE, std::to_string(m_shot)}, *m_input, nullptr);
        if (out.result().probe_code != LIBRAW_SUCCESS) fail_libraw(kProbeLine, out.result().probe_code);
        m_sizes = sizes_of(out);
        m_sizes_shot = m_shot;
    }
    return m_sizes;
}

_image_size _input_raw_file::image_size() { return sizes().picture; }

_image_size _input_raw_file::sensor_size() { return sizes().sensor; }

image::_generic_image_meta* _input_raw_file::create_meta() {
    const _decoder_output out =
        run_decoder(decoder_program(), {DECODER_META, std::to_string(m_shot)}, *m_input, nullptr);
    return meta_of(out);
}

image::_bitmap_image_meta* _input_raw_file::meta_of(const _decoder_output& out) {
    const _decoder_result& result = out.result();
    if (result.meta_code != LIBRAW_SUCCESS) fail_libraw(kMetaLine, result.meta_code);
    std::istream& stream = m_data->stream();
    auto d = std::make_unique<libraw_data_t>(result.data);
    // LibRaw makes no picture without pixels.
    if (d->sizes.iwidth == 0 || d->sizes.iheight == 0) out.refuse();
    // A preview is never larger than the sensor, nor than any picture the
    // library opens; whatever its coding, its bytes are no more than three
    // 16-bit samples a pixel. One that claims more (the result file may be
    // as large as the decoder made it, holding nothing) is left out, as an
    // unreadable one is.
    const std::uint64_t sensor = std::max(std::uint64_t(d->sizes.raw_width) * d->sizes.raw_height,
                                          std::uint64_t(d->sizes.iwidth) * d->sizes.iheight);
    const std::uint64_t preview_pixels = std::min(sensor, G_MAX_PIXELS);
    const bool has_thumbnail = result.thumbnail == DECODER_YES &&
                               std::uint64_t(d->thumbnail.tlength) <= preview_pixels * 3 * sizeof(std::uint16_t);
    // The decoder's pointers mean nothing here; the thumbnail's bytes came
    // with its result.
    std::string thumbnail_bytes;
    if (has_thumbnail) {
        // Within the decoder's result before any memory is taken for it.
        out.require(result.thumbnail_offset, d->thumbnail.tlength);
        thumbnail_bytes.resize(d->thumbnail.tlength);
        out.read(result.thumbnail_offset, thumbnail_bytes.size(), thumbnail_bytes.data());
    }
    d->thumbnail.thumb = has_thumbnail ? thumbnail_bytes.data() : nullptr;
    std::unique_ptr<image::_bitmap_image_uint8> thumbnail;
    try {
        if (has_thumbnail)
            thumbnail.reset(_extract_thumbnail(d->thumbnail, preview_pixels, orientation_of_flip(d->sizes.flip)));
    } catch (const _brxerror_runtime&) {
        // An unreadable thumbnail: the picture opens without one.
    } catch (const std::bad_alloc&) {
        // Likewise one there is no memory for.
    }
    d->thumbnail.thumb = nullptr;

    const bool rgb_camera = result.rgb_camera == DECODER_YES;
    auto meta = std::make_unique<image::_bitmap_image_meta>(int(d->sizes.iwidth), int(d->sizes.iheight),
                                                            colorspace_of(*d, rgb_camera));
    // A white level of 0 gives no reference brightness; colour management
    // then takes it from the data.
    if (d->color.maximum > 0)
        meta->put_tag(image::get_meta_B0(), float_tag(G_RAW_B0_WHITE / float(d->color.maximum)));
    if (thumbnail) meta->put_tag(image::VOV_META_THUMBNAIL, image::_meta_tag_write_object::create_tag(*thumbnail));
    thumbnail.reset();

    image::_meta_collection block;
    block.put_tag("Make", text_tag(d->idata.make));
    block.put_tag("Model", text_tag(d->idata.model));
    block.put_tag("ISO Speed", float_tag(d->other.iso_speed));
    block.put_tag("Shutter", float_tag(d->other.shutter));
    block.put_tag("Aperture", float_tag(d->other.aperture));
    block.put_tag("Focal Length", float_tag(d->other.focal_len));
    block.put_tag("Timestamp", image::_meta_tag_write_int::create_tag(int(std::int32_t(d->other.timestamp))));
    block.put_tag("Shot Order", image::_meta_tag_write_int::create_tag(int(d->other.shot_order)));
    block.put_tag("Description", text_tag(d->other.desc));
    block.put_tag("Artist", text_tag(d->other.artist));
    if (camera_rgb(rgb_camera)) {
        const color::_colorspace& cs = meta->get_colorspace();
        // Without a usable as-shot white the shot counts as daylight.
        const float* shot = usable(d->color.cam_mul) ? d->color.cam_mul : d->color.pre_mul;
        const color::_ef c1 = _get_color(cs, shot);
        const color::_ef c2 = _get_color(cs, d->color.pre_mul);
        block.put_tag(G_SHOT_WHITE_TONE, image::_meta_tag_write_float::create_tag(std::vector<float>{
                                             c1.values[0] - c2.values[0], c1.values[1] - c2.values[1]}));
        block.put_tag(G_CAMERA_WHITE,
                      image::_meta_tag_write_float::create_tag(std::vector<float>{c2.values[0], c2.values[1]}));
    }
    auto& blocks = meta->get_format_blocks();
    image::_meta_collection& libraw_block = blocks[G_LIBRAW_BLOCK] = std::move(block);
    const bool no_iso = std::fabs(d->other.iso_speed) < 0.5f;

    try {
        rewind(stream);
        tiff::_tifffile file(stream);
        if (!file.get().empty()) {
            image::_meta_collection& exif = blocks[exif::G_EXIF_BLOCK] =
                exif::_reader::get_meta(*file.get().front(), file.get_reader(), false);
            // get_tag throws when the file records no ISO speed.
            if (no_iso)
                libraw_block.put_tag(
                    "ISO Speed", float_tag(float(image::_meta_tag_read_int::get(exif.get_tag("ISOSpeedRatings")))));
        }
    } catch (const std::exception&) {
        // No TIFF container, or unreadable EXIF data: no block "EXIF".
    }

    blocks[G_TIFF_BLOCK] = image::_meta_collection();

    try {
        rewind(stream);
        image::_meta_collection crw = crw::read_meta(stream);
        blocks[G_CRW_BLOCK] = std::move(crw);
    } catch (const std::exception&) {
        // Not a CIFF container: no block "CRW".
    }

    // The maker note's ISO only stands in for one LibRaw did not find.
    if (no_iso) {
        try {
            const float iso = nikon_iso(stream);
            if (iso != 0) libraw_block.put_tag("ISO Speed", float_tag(iso));
        } catch (const std::exception&) {
            // No Nikon maker note, or one without a known ISO code.
        }
    }
    return meta.release();
}

image::_generic_image* _input_raw_file::create_image(_task_controller& controller) {
    _progress_watch watch(controller);
    const _decoder_output decoded =
        run_decoder(decoder_program(),
                    {DECODER_IMAGE, std::to_string(m_shot), m_camera_wb ? "1" : "0", m_standard ? "1" : "0"},
                    *m_input, &watch);
    return image_of(decoded);
}

image::_generic_image* _input_raw_file::image_of(const _decoder_output& decoded) {
    std::unique_ptr<image::_bitmap_image_meta> meta(meta_of(decoded));
    const _decoder_result& result = decoded.result();
    if (result.image_code != LIBRAW_SUCCESS) fail_libraw(kDecodeLine, result.image_code);
    if (result.developed != DECODER_YES) fail_libraw(kDecodeLine, LIBRAW_UNSPECIFIED_ERROR);

    // LibRaw's picture has the size the metadata announces and three 16-bit
    // samples a pixel, all of them in the result file: anything else is a
    // result LibRaw did not make, refused before the raster is taken.
    const libraw_processed_image_t& src = result.image;
    const int width = meta->get_width();
    const int height = meta->get_height();
    const int channels = meta->get_colorspace().datacount();
    if (src.type != LIBRAW_IMAGE_BITMAP || src.bits != 16 || src.colors != channels || src.width != width ||
        src.height != height)
        decoded.refuse();
    const std::uint64_t bytes =
        std::uint64_t(width) * std::uint64_t(height) * std::uint64_t(channels) * sizeof(unsigned short);
    if (src.data_size != bytes) decoded.refuse();
    decoded.require(result.image_offset, bytes);

    std::unique_ptr<image::_bitmap_image_common<unsigned short>> img;
    if (result.undeveloped == DECODER_YES)
        img.reset(new raw::_raw_image(meta.release()));
    else
        img.reset(new image::_bitmap_image_common<unsigned short>(meta.release()));

    // The rows are read on the pool, each straight into its place.
    unsigned short* raster = img->get_raster().data();
    const std::size_t row = std::size_t(width) * std::size_t(channels);
    threads::parallel_for_rows(g_task_controller_dummy, height, [&](int y) {
        const std::uint64_t start = std::uint64_t(y) * row;
        decoded.read(result.image_offset + start * sizeof(unsigned short), row * sizeof(unsigned short),
                     raster + start);
    });
    return img.release();
}

int _input_raw_file::progress_callback(void* data, LibRaw_progress stage, int iteration, int expected) {
    auto& controller = *static_cast<_task_controller*>(data);
    const float k = stage > 0 ? std::log(float(stage)) / std::log(2.0f) : 0.0f;
    const float within = expected != 0 ? float(iteration) / float(expected) : 0.0f;
    try {
        controller.report_progress((k + within) / kProgressStages);
    } catch (const std::exception&) {
        // LibRaw ends the running call with its cancellation code.
        return 1;
    }
    return 0;
}

color::_ef _input_raw_file::_get_color(const color::_colorspace& colorspace, const float* multipliers) {
    VOV_ASSERT_AT(kGetColorLine, colorspace.datacount() == 3);
    static const float kUnit[3] = {1.0f, 1.0f, 1.0f};
    const float* m = usable(multipliers) ? multipliers : kUnit;
    image::_internal_image white(new image::_internal_image_meta(1, 1, 1.0f));
    white.channelb().data()[0] = 1.0f;
    white.channele().data()[0] = 0.0f;
    white.channelf().data()[0] = 0.0f;
    auto* rendered =
        new image::_bitmap_image_common<float>(new image::_bitmap_image_meta(1, 1, colorspace.clone()));
    const cmss::_cmss cms(true);
    {
        std::unique_ptr<image::_generic_image> guard(rendered);
        cms.convert_from_internal(white, *rendered, cmss::RI_PERCEPTUAL);
        float* rgb = rendered->get_raster().data();
        for (int c = 0; c < 3; ++c) rgb[c] /= m[c];
        guard.release();
    }
    const std::unique_ptr<image::_internal_image> back(
        cms.convert_to_internal(rendered, g_task_controller_dummy, cmss::RI_PERCEPTUAL));
    return color::_ef(back->channele().data()[0], back->channelf().data()[0]);
}

image::_bitmap_image_uint8* _input_raw_file::_extract_thumbnail(const libraw_thumbnail_t& thumbnail,
                                                                 std::uint64_t max_pixels, unsigned o) {
    std::unique_ptr<image::_bitmap_image_uint8> decoded;
    if (thumbnail.tformat == LIBRAW_THUMBNAIL_BITMAP && thumbnail.thumb) {
        const std::size_t bytes = std::size_t(thumbnail.twidth) * thumbnail.theight * 3;
        // A thumbnail shorter than its size says is no picture.
        if (bytes == 0 || thumbnail.tlength < bytes)
            brxthrowif_impl<_brxerror_runtime>("", 0, tr("Can''t decompress thumbnail"));
        decoded.reset(new image::_bitmap_image_uint8(new image::_bitmap_image_meta(
            int(thumbnail.twidth), int(thumbnail.theight), color::_colorspace_sRGB::create(true))));
        std::memcpy(decoded->get_raster().data(), thumbnail.thumb, bytes);
    } else if (thumbnail.tformat == LIBRAW_THUMBNAIL_JPEG && thumbnail.thumb) {
        std::istringstream in(std::string(thumbnail.thumb, thumbnail.tlength));
        jpeg_input::_input_jpeg_file file(in);
        // Decoding starts by taking the memory of the whole declared picture.
        if (file.declared_pixels() > max_pixels)
            brxthrowif_impl<_brxerror_runtime>("", 0, tr("Can''t decompress thumbnail"));
        std::unique_ptr<image::_generic_image> img;
        try {
            img.reset(file.create_image(g_task_controller_dummy));
        } catch (const _brxerror_runtime&) {
            // A picture the JPEG input refuses (larger than any picture it
            // opens, with an unusable profile or broken data) is no preview.
            brxthrowif_impl<_brxerror_runtime>("", 0, tr("Can''t decompress thumbnail"));
        }
        auto* bitmap = dynamic_cast<image::_bitmap_image_uint8*>(img.get());
        if (!bitmap) brxthrowif_impl<_brxerror_runtime>("", 0, tr("Can''t decompress thumbnail"));
        img.release();
        decoded.reset(bitmap);
        if (file.orientation() != orientation::UPRIGHT) o = orientation::UPRIGHT;
    } else {
        brxthrowif_impl<_brxerror_runtime>("", 0, tr("Can''t decompress thumbnail"));
    }
    std::unique_ptr<image::_bitmap_image_uint8> small(create_thumbnail(*decoded));
    if (o == orientation::UPRIGHT) return small.release();
    return orientation::turned_upright(*small, o);
}

}  // namespace vov::io::raw_input
