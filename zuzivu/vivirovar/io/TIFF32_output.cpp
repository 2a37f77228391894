/*
 * Writes an internal image as a little-endian TIFF. _tiff32_output_file settles the sample type
 * and the ICC profile from the option defaults, then the recorded "TIFF" block of an original,
 * then the options. Its save builds an _output_tiff32_meta, refuses files past the 32-bit offset
 * range and hands the meta to _output_tiff32_image. That image's constructor lays out IFD 0 with
 * one uncompressed strip per row. Its save lets the TIFF writer pull rows band by band through
 * fill, where the converter's row renderer puts each row into the band through write_scan or the
 * sample-row interface. The renderer and controller pointers are set only while save runs.
 */
#include "vivirovar/io/TIFF32_output.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/io/exif_write.h"
#include "vivirovar/io/filed_string.h"
#include "vivirovar/io/tiff_meta.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/utils/charconv.h"
#include "zuzivu/throwif.h"

namespace vov::io::tiff32_output {

namespace {

namespace t = tiff::tags;
using tiff::_tagbase;

// The where-texts of the option errors and the size assertion.
constexpr const char* kSource = "zuzivu/vivirovar/io/TIFF32_output";
constexpr int kLineBadType = 637;
constexpr int kLineProfileType = 660;
constexpr int kLineCantOpen = 672;
constexpr int kLineSize = 416;

constexpr unsigned kPhotometricGrey = 1;  // BlackIsZero
constexpr unsigned kPhotometricRGB = 2;
constexpr unsigned kPhotometricSeparated = 5;
constexpr unsigned kPhotometricYCbCr = 6;
constexpr unsigned kPhotometricLab = 8;
constexpr unsigned kFormatUnsigned = 1;
constexpr unsigned kFormatFloat = 3;

// Room for IFD 0, its out-of-line values and the EXIF IFD: generous, so
// that only the strips and the profile decide the refusal.
constexpr std::uint64_t kDirectoryRoom = std::uint64_t(1) << 20;
// The largest value a 32-bit TIFF offset or byte count holds; file_size_of must stay at or below
// it.
constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFu;
// Bytes of rows rendered and written at a time: enough rows to keep the
// pool busy, few enough to stay in the caches' reach.
constexpr std::size_t kBandBytes = std::size_t(4) << 20;

std::string tr(const char* text) { return intl::_dgettext(G_IO_DOMAIN).tr(text); }

// "float", "8bit" or "16bit" (exactly); false for any other text.
bool parse_type(const std::string& text, int& type) {
    // type is left as it was when the text is none of the three, so a failed parse keeps the
    // caller's current choice.
    if (text == "float") type = TYPE_FLOAT;
    else if (text == "8bit") type = TYPE_8BIT;
    else if (text == "16bit") type = TYPE_16BIT;
    else return false;
    return true;
}

// Bytes per sample: any value other than the two integer types counts as a 4-byte float.
unsigned bytes_of(int type) { return type == TYPE_8BIT ? 1 : type == TYPE_16BIT ? 2 : 4; }

// Maps the colour space's data space to the PhotometricInterpretation value; any space not listed
// here is written as Separated.
unsigned photometric_of(const color::_colorspace& cs) {
    switch (cs.get_dataspace()) {
        case color::_colorspace::SPACE_LAB:
            return kPhotometricLab;
        case color::_colorspace::SPACE_YCBR:
            return kPhotometricYCbCr;
        case color::_colorspace::SPACE_RGB:
            return kPhotometricRGB;
        case color::_colorspace::SPACE_GRAY:
            return kPhotometricGrey;
        default:
            return kPhotometricSeparated;
    }
}

// Released as a raw pointer so that it can be handed to _ifd::_add; the unique_ptr covers the span
// until then.
_tagbase* uint_tag(unsigned id, _tagbase::_tagtype type, std::vector<unsigned> values) {
    auto tag = std::make_unique<tiff::_tag_uint>(id, type);
    tag->get_unsigned() = std::move(values);
    return tag.release();
}

// Bytes of the file before the EXIF and text tags: strips (padded to 4
// bytes as the writer places them) and the profile.
std::uint64_t file_size_of(const _output_tiff32_meta& meta) {
    // Example: 3 pixels of 3 8-bit samples is 9 bytes a row, padded to 12; 100 rows give 1200
    // bytes, plus the profile and the 1 MiB allowance. The products run in 64 bits, so a huge
    // width cannot wrap before the comparison with kMaxFileSize.
    const std::uint64_t row = std::uint64_t(meta.get_width()) * unsigned(meta.samples) * bytes_of(meta.type);
    return std::uint64_t(meta.get_height()) * ((row + 3) & ~std::uint64_t(3)) + meta.profile.size() +
           kDirectoryRoom;
}

}  // namespace

// ---- samples --------------------------------------------------------------

unsigned char _databuf::_float2byte(float v) {
    // Truncates v x 256: 0.5 gives 128 and 0.99 gives 253, while anything from 255/256 up is
    // clamped to 255 (1.0 gives 256). The comparisons are negated so that NaN, for which every
    // comparison is false, falls into the first test.
    const float x = v * 256.f;
    if (!(x < 255.f)) return 255;  // also NaN
    if (!(x > 0.f)) return 0;       // negative samples
    return static_cast<unsigned char>(static_cast<int>(x));
}

unsigned short _databuf::_float2uint16(float v) {
    // Same scheme at 16 bits: 0.5 gives 32768, and from 65535/65536 up the result is 65535.
    const float x = v * 65536.f;
    if (!(x < 65535.f)) return 65535;
    if (!(x > 0.f)) return 0;
    return static_cast<unsigned short>(static_cast<int>(x));
}

// ---- factory and file -----------------------------------------------------

_tiff32_output_factory::~_tiff32_output_factory() = default;

_output_file_itf* _tiff32_output_factory::create_file(const image::_generic_image_meta& meta, bool original) const {
    // The meta is read only by the file's constructor; original asks it to keep the source TIFF's
    // type and profile.
    return new _tiff32_output_file(meta, original);
}

configuration::_config_node _tiff32_output_factory::get_schema() const {
    configuration::_config_node node(TIFF32_FORMAT_NAME, tr(TIFF32_FORMAT_DESCRIPTION), {TIFF32_FORMAT_ALIAS});
    const intl::_dgettext domain(G_IO_DOMAIN);
    node.register_param(m_type, domain);
    node.register_param(m_profile, domain);
    return node;
}

_tiff32_output_file::_tiff32_output_file(const image::_generic_image_meta& meta, bool original) {
    // Starts from the option's default text, float, so a file not read from a TIFF, or one whose
    // recorded type does not parse, is written as float.
    parse_type(utils::_charconv::wcs2utf8(_tiff32_output_factory::m_type.default_value), type_);
    if (!original) return;
    try {
        // The sample type the TIFF input recorded, then its profile.
        const std::wstring recorded =
            image::_meta_tag_read_string::wget(meta.get_format(G_TIFF_BLOCK).get_tag(G_TIFF_DATA_TYPE));
        // An unrecognised recorded type ends here, before the colour space is looked at, so such a
        // file keeps neither a type nor a profile.
        if (!parse_type(utils::_charconv::wcs2utf8(recorded), type_)) return;
        const std::unique_ptr<color::_colorspace> source(
            color::_colorspace::from_meta(meta.get_format(cmss::G_EXTERNAL_COLORSPACE_BLOCK)));
        // Only an ICC colour space yields a profile; any other colour space leaves profile_ empty.
        if (const auto* icc = dynamic_cast<const color::_colorspace_ICC*>(source.get())) profile_ = icc->get_profile();
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the file's origin, so it is passed on instead
        // of being taken by the handler below.
        throw;
    } catch (const std::exception&) {
        // Not from a TIFF, or no readable colour space: the defaults stay.
    }
}

_tiff32_output_file::~_tiff32_output_file() = default;

std::string _tiff32_output_file::name() const { return TIFF32_FORMAT_NAME; }

void _tiff32_output_file::set_parameters(const configuration::_config_params& params) {
    const std::string what = tr("Can't save TIFF");
    using factory = _tiff32_output_factory;
    // The type is set before the profile is checked, so options that give both "16bit" and a
    // profile are accepted whatever the default type is.
    if (params.has_string(factory::m_type.name) &&
        !parse_type(utils::_charconv::wcs2utf8(factory::m_type.get(params)), type_))
        brxthrowif_impl<_brxerror_bad_argument>(kSource, kLineBadType, what, tr("Bad output type specified"));
    // Without a profile option, a profile taken from the original stays; an empty file name also
    // keeps it.
    if (!params.has_string(factory::m_profile.name)) return;
    const std::wstring file = factory::m_profile.get(params);
    if (file.empty()) return;
    // Checked only when a profile file is named. A profile left over from an original when float
    // is chosen is dropped later by save instead.
    if (type_ != TYPE_8BIT && type_ != TYPE_16BIT)
        brxthrowif_impl<_brxerror_bad_argument>(
            kSource, kLineProfileType, what, tr("ICC Profile can be used for 8bit/channel or 16bit/channel images only"));
    try {
        // Any failure to read the file, other than running out of memory, becomes the cannot-open
        // error.
        profile_ = _filed_string(file);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        brxthrowif_impl<_brxerror_bad_argument>(kSource, kLineCantOpen, tr(TIFF_PROFILE_CANTOPEN));
    }
}

void _tiff32_output_file::save(const image::_generic_image& image, std::ostream& stream, const cmss::_cmss& cmss,
                               _task_controller& ctl) const {
    const image::_generic_image_meta& source = image.get_meta();
    // A profile counts only with an integer type, so one left from an original is ignored for
    // float output.
    const bool with_profile = type_ != TYPE_FLOAT && !profile_.empty();
    // The sRGB argument is true for the integer types; the header puts float output in linear
    // sRGB.
    color::_colorspace* space =
        with_profile ? static_cast<color::_colorspace*>(color::_colorspace_ICC::create(profile_))
                     : static_cast<color::_colorspace*>(color::_colorspace_sRGB::create(type_ != TYPE_FLOAT));
    // meta stays usable as a raw pointer after meta_owner releases it, because out then owns it
    // for the rest of save.
    auto* meta = new _output_tiff32_meta(source.get_width(), source.get_height(), space, type_);
    std::unique_ptr<_output_tiff32_meta> meta_owner(meta);
    image::_generic_image_meta::copy_meta(source, *meta);
    // Without a profile, the meta keeps its defaults of 3 samples and photometric RGB.
    if (with_profile) {
        // The sample count follows the profile's space. For example, a space with 4 data channels
        // writes 4 samples a pixel, as Separated unless photometric_of lists that space.
        meta->samples = meta->get_colorspace().datacount();
        meta->photometric = int(photometric_of(meta->get_colorspace()));
        meta->profile = profile_;
    }
    // Checked before the image and its IFD are built and before any byte reaches the stream.
    if (file_size_of(*meta) > kMaxFileSize)
        brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__, tr("Can't save TIFF"),
                                           tr("The file would pass the 4 GiB that TIFF offsets reach"));

    const std::unique_ptr<_output_tiff32_image> out(new _output_tiff32_image(meta_owner.release()));
    // Converts from the internal space into the meta's space, which is the profile or the sRGB
    // chosen above.
    const std::unique_ptr<cmss::_converter> converter =
        cmss.converter_from_internal(meta->get_colorspace(), cmss::RI_PERCEPTUAL);
    // The writer's byte order is the meta's little-endian one, which is the order write_scan and
    // encode_sample produce.
    basic_types::_writer writer(stream, meta->order);
    out->save(image, *converter, writer, ctl);
}

// ---- the output image -----------------------------------------------------

_output_tiff32_meta::_output_tiff32_meta(int width, int height, color::_colorspace* cs, int type)
    : image::_bitmap_image_meta(width, height, cs), type(type) {}

_output_tiff32_image::_output_tiff32_image(_output_tiff32_meta* meta)
    : image::_generic_image(meta, image::IMGTYPE_BITMAP), meta_(*meta) {
    auto get_width = [&] { return meta_.get_width(); };
    auto get_height = [&] { return meta_.get_height(); };
    VOV_ASSERT_AT(kLineSize, ( get_width() > 0 ) && ( get_height() > 0 ));

    // IFD 0 of the file; the tags below are added to it in place.
    auto* ifd = new tiff::_ifd;
    file_.get().push_back(ifd);
    const unsigned samples = unsigned(meta_.samples);
    const unsigned bits = 8 * bytes_of(meta_.type);
    const unsigned format = meta_.type == TYPE_FLOAT ? kFormatFloat : kFormatUnsigned;
    ifd->_add(uint_tag(t::ImageWidth, _tagbase::LONG, {unsigned(get_width())}));
    ifd->_add(uint_tag(t::ImageLength, _tagbase::LONG, {unsigned(get_height())}));
    ifd->_add(uint_tag(t::Orientation, _tagbase::SHORT, {1}));
    ifd->_add(uint_tag(t::SamplesPerPixel, _tagbase::SHORT, {samples}));
    // One value per sample. For example, 16-bit RGB gives BitsPerSample 16,16,16 and SampleFormat
    // 1,1,1.
    ifd->_add(uint_tag(t::BitsPerSample, _tagbase::SHORT, std::vector<unsigned>(samples, bits)));
    ifd->_add(uint_tag(t::SampleFormat, _tagbase::SHORT, std::vector<unsigned>(samples, format)));
    ifd->_add(uint_tag(t::Compression, _tagbase::SHORT, {1}));
    ifd->_add(uint_tag(t::PlanarConfiguration, _tagbase::SHORT, {1}));
    // RowsPerStrip 1 makes one strip per row, so the strip tags hold height values and a band is a
    // run of whole strips.
    ifd->_add(uint_tag(t::RowsPerStrip, _tagbase::LONG, {1}));
    // Left empty here; both are handed by reference to the striped-data tag below.
    auto* offsets = new tiff::_tag_uint(t::StripOffsets, _tagbase::LONG);
    ifd->_add(offsets);
    auto* counts = new tiff::_tag_uint(t::StripByteCounts, _tagbase::LONG);
    ifd->_add(counts);
    // The size check of save keeps a row within 32 bits.
    row_bytes_ = std::size_t(get_width()) * samples * bytes_of(meta_.type);
    // Example: 5 pixels of 3 8-bit samples is 15 bytes, so the stride is 16; the band buffer is
    // laid out with this stride.
    stride_ = (row_bytes_ + 3) & ~std::size_t(3);
    // height strips of row_bytes_ bytes each, their contents drawn from this object as the band
    // source.
    ifd->_add(new tiff::_tag_striped_data(*offsets, *counts, unsigned(get_height()), unsigned(row_bytes_), *this));
    ifd->_add(uint_tag(t::PhotometricInterpretation, _tagbase::SHORT, {unsigned(meta_.photometric)}));
    if (!meta_.profile.empty()) {
        auto profile = std::make_unique<tiff::_tag_undefined>(t::ICCProfile, _tagbase::UNDEFINED);
        profile->get_undefined() = meta_.profile;
        ifd->_add(profile.release());
    }
    // The text and resolution tags, and then the EXIF IFD, go in after the image tags.
    _write_tiff_meta(*ifd, meta_);
    try {
        exif::write(*ifd, meta_, meta_.order);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // No usable "EXIF" block: the file goes without an EXIF IFD.
    }
}

_output_tiff32_image::~_output_tiff32_image() = default;

void _output_tiff32_image::save(const image::_generic_image& src, const cmss::_converter& converter,
                                basic_types::_writer& writer, _task_controller& ctl) {
    // The renderer lives on this frame, which is why its address is stored only for the span of
    // file_.save and cleared afterwards.
    const cmss::_row_renderer renderer = converter.row_renderer(src, *this);
    renderer_ = &renderer;
    ctl_ = &ctl;
    // The rows carry the progress; the rest of the file is quick.
    file_.save(writer, g_task_controller_dummy);
    renderer_ = nullptr;
    ctl_ = nullptr;
}

unsigned _output_tiff32_image::band_strips() const {
    // Rows per band: 4 MiB divided by the stride, and at least 1. Example: 4000 pixels of 3 floats
    // is 48000 bytes, giving 87 rows a band; a row wider than 4 MiB gives bands of one row.
    return unsigned(std::max<std::size_t>(1, kBandBytes / stride_));
}

void _output_tiff32_image::fill(unsigned first, unsigned n, unsigned char* out) {
    VOV_ASSERT(renderer_ && ctl_);
    // The band fields let write_scan and sample_row map a picture row to its place in out; they
    // hold only while render runs.
    band_ = out;
    band_first_ = int(first);
    band_rows_ = int(n);
    // Renders rows first to first + n - 1 with the stored controller, whose ticks carry the save's
    // progress.
    renderer_->render(int(first), int(n), *ctl_);
    band_ = nullptr;
}

void _output_tiff32_image::write_scan(int row, const utils::_autobuf<float>& samples) {
    VOV_ASSERT(band_ && row >= band_first_ && row - band_first_ < band_rows_);
    const std::size_t n = std::size_t(samples.size());
    // A row must hold width x samples floats, where the sample count comes from the profile or is
    // 3.
    VOV_ASSERT(n == std::size_t(meta_.get_width()) * unsigned(meta_.samples));
    const float* in = samples.data();
    // Rows sit stride_ bytes apart; the padding bytes past row_bytes_ are not written here.
    unsigned char* out = band_ + std::size_t(row - band_first_) * stride_;
    // Multi-byte samples go out least significant byte first.
    switch (meta_.type) {
        case TYPE_8BIT:
            for (std::size_t k = 0; k < n; ++k) out[k] = _databuf::_float2byte(in[k]);
            break;
        case TYPE_16BIT:
            for (std::size_t k = 0; k < n; ++k) {
                const unsigned short v = _databuf::_float2uint16(in[k]);
                // Example: 0x1234 goes out as 0x34 then 0x12, whatever the host's order.
                out[2 * k] = static_cast<unsigned char>(v & 0xFF);
                out[2 * k + 1] = static_cast<unsigned char>(v >> 8);
            }
            break;
        default:
            for (std::size_t k = 0; k < n; ++k) {
                std::uint32_t v;
                // memcpy takes the float's bit pattern without reading the float through an
                // integer pointer; the bytes are then written low first.
                std::memcpy(&v, in + k, 4);
                for (unsigned b = 0; b < 4; ++b) out[4 * k + b] = static_cast<unsigned char>(v >> (8 * b));
            }
            break;
    }
}

// The bits of one sample as it lies in the file. On a big-endian host float gives 0, so float rows
// are not written in place there and go through write_scan.
int _output_tiff32_image::sample_bits() const {
    switch (meta_.type) {
        case TYPE_8BIT: return 8;
        case TYPE_16BIT: return 16;
        // Floats go out in memory's order where that is the file's.
        default: return std::endian::native == std::endian::little ? 32 : 0;
    }
}

void* _output_tiff32_image::sample_row(int row) {
    VOV_ASSERT(band_ && row >= band_first_ && row - band_first_ < band_rows_);
    // Same band address as write_scan; a caller that uses it writes encoded samples straight into
    // the band.
    return band_ + std::size_t(row - band_first_) * stride_;
}

unsigned _output_tiff32_image::encode_sample(float v) const {
    if (meta_.type == TYPE_8BIT) return _databuf::_float2byte(v);
    // The value whose bytes in memory are the file's, least significant first.
    const unsigned short u = _databuf::_float2uint16(v);
    // Example: 0x1234 is returned as is on a little-endian host and as 0x3412 on a big-endian one,
    // so storing it as a 16-bit value puts 0x34 before 0x12.
    if constexpr (std::endian::native == std::endian::little) return u;
    else return unsigned((u >> 8) | ((u & 0xFFu) << 8));
}

}  // namespace vov::io::tiff32_output
