/*
 * Decodes a TIFF image of chunky 8- or 16-bit unsigned or 32-bit float samples, uncompressed, LZW
 * or PackBits, into a bitmap of that element type. _pixelformat reads the sample tags of the first
 * directory. The _tiff32_decompressor constructor validates that directory, keeps its TIFF and
 * EXIF blocks and ICC profile, and measures the stream. The file object calls check_strips, which
 * proves from the byte counts that the strips can cover every row, before it allocates the raster;
 * read_pixels then reads the strips in batches and decodes them in parallel. The metadata class
 * takes its colour space, DPI and B0 from the same decompressor.
 */
#include "vivirovar/io/TIFF32_input.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#include <tbb/enumerable_thread_specific.h>

#include "vivirovar/colorspace.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/exif_read.h"
#include "vivirovar/io/exif_tables.h"
#include "vivirovar/io/tiff_meta.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_rational.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov::io::tiff32_input {

namespace {

namespace t = tiff::tags;

// The where-text of every refusal.
constexpr const char* kSource = "zuzivu/vivirovar/io/TIFF32_input";
// Passed to brxthrowif_impl as the position of every refusal, so all refusals report the same one.
constexpr int kLineThrow = 64;

// PhotometricInterpretation for RGB pixels; any other value is refused when the colour space is
// RGB.
constexpr unsigned kPhotometricRGB = 2;
// Predictor values: 1 is none, 2 is horizontal differencing (undone for LZW strips only), 3 is
// floating-point differencing (refused).
constexpr unsigned kPredictorNone = 1;
constexpr unsigned kPredictorHorizontal = 2;
constexpr unsigned kPredictorFloat = 3;
// SampleFormat values: unsigned and undefined samples are both read as unsigned integers of 8 or
// 16 bits, and float samples must be 32 bits.
constexpr unsigned kFormatUnsigned = 1;
constexpr unsigned kFormatFloat = 3;
constexpr unsigned kFormatUndefined = 4;
// Only chunky data are decoded, with all samples of a pixel stored together.
constexpr unsigned kPlanarChunky = 1;
// RowsPerStrip when the tag is absent: clamped to the rows left, so one strip covers the whole
// image.
constexpr unsigned kRowsPerStripDefault = 0xFFFFFFFFu;
// Compared with the ResolutionUnit string of the TIFF block.
constexpr const char* kUnitInch = "Inch";
constexpr const char* kUnitCentimeter = "Centimeter";
// Compressed strips read ahead of being decoded side by side.
constexpr std::uint64_t kBatchBytes = std::uint64_t(16) << 20;

// Translates through the G_IO_DOMAIN catalogue; the refusal texts pass through it.
std::string tr(const char* text) { return intl::_dgettext(G_IO_DOMAIN).tr(text); }

// Formats "TIFF input: {0}" with the message and throws _brxerror_runtime; it never returns.
[[noreturn]] void _throw(const std::string& message) {
    brxthrowif_impl<_brxerror_runtime>(kSource, kLineThrow, utils::_mformat(tr("TIFF input: {0}")) % message);
}

// FLOAT32, and any type other than the two integer ones, counts as 4 bytes.
unsigned bytes_of(_dataformat::_type type) {
    return type == _dataformat::UINT8 ? 1 : type == _dataformat::UINT16 ? 2 : 4;
}

// Values of an unsigned tag, or none.
std::vector<unsigned> values_or_none(const tiff::_ifd& ifd, unsigned id) {
    // bad_alloc is rethrown so that running out of memory is not read as an absent tag.
    try {
        return ifd.find_tag(id).get_unsigned();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return {};  // a missing or mistyped tag reads as absent
    }
}

// The image's IFD: the first of the main chain.
const tiff::_ifd& first_ifd(const tiff::_tifffile& file) {
    // An empty chain is refused before front() would be dereferenced.
    if (file.get().empty()) _throw(tr("no image directory"));
    return *file.get().front();
}

bool host_is_big() { return !basic_types::impl::is_little_endian(); }

// Byte order to the host's, in place.
void to_host(std::byte* p, std::size_t count, unsigned size) {
    // Swaps unconditionally, so callers invoke it only when file and host orders differ; for
    // example 0x1234 becomes 0x3412. One-byte samples are left as they are.
    if (size == 2) {
        for (std::size_t k = 0; k < count; ++k) {
            std::uint16_t v;
            std::memcpy(&v, p + 2 * k, 2);
            v = std::uint16_t((v >> 8) | (v << 8));
            std::memcpy(p + 2 * k, &v, 2);
        }
    } else if (size == 4) {
        for (std::size_t k = 0; k < count; ++k) {
            std::uint32_t v;
            std::memcpy(&v, p + 4 * k, 4);
            v = __builtin_bswap32(v);
            std::memcpy(p + 4 * k, &v, 4);
        }
    }
}

// Undoes horizontal differencing of a row of host-order samples: each
// sample adds the same sample of the pixel before, modulo 2^bits.
template <class U>
void undo_differencing(std::byte* row, std::size_t count, unsigned stride) {
    // Starts at the second pixel and runs left to right, so prev has already been restored. With
    // uint8 and stride 3, [10,5,250, 2,3,10] becomes [10,5,250, 12,8,4], because 10+250 wraps to
    // 4.
    for (std::size_t k = stride; k < count; ++k) {
        U prev, cur;
        std::memcpy(&prev, row + (k - stride) * sizeof(U), sizeof(U));
        std::memcpy(&cur, row + k * sizeof(U), sizeof(U));
        cur = U(cur + prev);
        std::memcpy(row + k * sizeof(U), &cur, sizeof(U));
    }
}

}  // namespace

// ---- pixel format -------------------------------------------------------

_pixelformat::_pixelformat(const tiff::_ifd& ifd) {
    // SamplesPerPixel defaults to one sample; zero is refused because every pixel needs a colour
    // sample.
    samples = ifd.find_uint(t::SamplesPerPixel, 1);
    if (samples == 0) _throw(tr("broken SamplesPerPixel value"));
    const std::vector<unsigned> formats = values_or_none(ifd, t::SampleFormat);
    const std::vector<unsigned> bits = values_or_none(ifd, t::BitsPerSample);
    try {
        // The number of ExtraSamples entries is the number of extra samples per pixel.
        extra = ifd.find_tag(t::ExtraSamples).get_size();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // Without the tag, a fourth sample of an RGB pixel is taken as extra.
        extra = ifd.find_uint(t::PhotometricInterpretation, 0) == kPhotometricRGB && samples == 4 ? 1 : 0;
    }
    // Each tag that is present must give one entry per sample, because both are indexed by sample
    // below.
    if (!formats.empty() && formats.size() != samples) _throw(tr("broken SampleFormat tag"));
    if (!bits.empty() && bits.size() != samples) _throw(tr("broken BitsPerSample tag"));
    // At least one colour sample must remain, so colour is never zero.
    if (extra >= samples) _throw(tr("too long ExtraSample tag"));
    colour = samples - extra;
    // The loop is bounded by what the file holds: samples is the length of
    // BitsPerSample, or without that tag the first sample is refused.
    for (unsigned i = 0; i < samples; ++i) {
        const unsigned format = formats.empty() ? kFormatUnsigned : formats[i];
        const unsigned depth = bits.empty() ? 1 : bits[i];
        if (format == kFormatUnsigned || format == kFormatUndefined) {
            if (depth == 8)
                types.push_back(_dataformat::UINT8);
            else if (depth == 16)
                types.push_back(_dataformat::UINT16);
            else
                _throw(tr("unsupported bit depth"));
        } else if (format == kFormatFloat) {
            if (depth != 32) _throw(tr("unsupported bit depth"));
            types.push_back(_dataformat::FLOAT32);
        } else {
            _throw(tr("unsupported sample type entry"));
        }
    }
    // The loop either pushes a type or throws for each of samples (at least one), so types is
    // never empty and front() is valid.
    same_type = std::all_of(types.begin(), types.end(), [&](auto v) { return v == types.front(); });
}

// ---- opening ------------------------------------------------------------

_tiff32_decompressor::_tiff32_decompressor(std::istream& stream)
    : tiff::_tifffile(stream), format_(first_ifd(*this)) {
    // format_ was built in the initialiser list, so sample-format refusals come before the size
    // checks here.
    const tiff::_ifd& ifd = first_ifd(*this);
    const unsigned width = ifd.find_uint(t::ImageWidth);
    const unsigned height = ifd.find_uint(t::ImageLength);
    const unsigned photometric = ifd.find_uint(t::PhotometricInterpretation);
    // Bounding both sides by 0x7FFFFFFF keeps the int conversions below exact.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        _throw(tr("non-positive width or height"));
    // The size limit is checked before anything depends on width times height.
    if (image_too_large(width, height)) _throw(tr("image too large"));
    width_ = int(width);
    height_ = int(height);

    using tiff::_tiff_compression;
    // A missing Compression tag means uncompressed data.
    const auto compression = _tiff_compression(ifd.find_uint(t::Compression, unsigned(_tiff_compression::none)));
    if (compression != _tiff_compression::none && compression != _tiff_compression::lzw &&
        compression != _tiff_compression::packbits)
        _throw(tr("unsupported compression"));
    compression_ = compression;
    predictor_ = ifd.find_uint(t::Predictor, kPredictorNone);
    // Floating-point differencing is not decoded: its bytes would come out
    // as wrong samples.
    if (predictor_ == kPredictorFloat) _throw(tr("unsupported Predictor"));
    // The raster has a single element type, so every sample must share one.
    if (!format_.same_type) _throw(tr("samples of different element types are unsupported"));
    orientation_ = ifd.find_uint(t::Orientation, orientation::UPRIGHT);
    if (!orientation::is_valid(orientation_)) _throw(tr("unsupported orientation"));
    if (ifd.find_uint(t::PlanarConfiguration, kPlanarChunky) != kPlanarChunky)
        _throw(tr("unsupported PlanarConfiguration"));
    // The default makes a single strip; a value of 0 makes every strip contribute no rows, and
    // decoding is then refused as a read error.
    rows_per_strip_ = ifd.find_uint(t::RowsPerStrip, kRowsPerStripDefault);
    strip_offsets_ = ifd.find_tag(t::StripOffsets).get_unsigned();
    strip_counts_ = ifd.find_tag(t::StripByteCounts).get_unsigned();
    // Offsets and counts are indexed together by strip in check_strips and read_pixels, so their
    // lengths must match.
    if (strip_offsets_.size() != strip_counts_.size()) _throw(tr("unbalanced strip offsets/lengths"));

    // The TIFF block is stored first, then tagged with the element type as text ("float", "8bit"
    // or "16bit").
    image::_meta_collection& group = blocks_[G_TIFF_BLOCK] = _tiff_meta(ifd);
    group.put_tag(G_TIFF_DATA_TYPE, image::_meta_tag_write_string::create_tag(_str_dataformat()));
    try {
        blocks_[exif::G_EXIF_BLOCK] = exif::_reader::get_meta(ifd, reader_, false);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // Unreadable EXIF data: the picture loads without the block.
    }
    // EXIF parsing reads through reader_; clearing its error flags keeps a failed parse from
    // breaking the reads that follow.
    reader_->clear();

    // sRGB stays the working space unless an ICC profile parses; profile_ keeps the raw bytes
    // either way.
    std::unique_ptr<color::_colorspace> space(color::_colorspace_sRGB::create(true));
    try {
        profile_ = ifd.find_tag(t::ICCProfile).get_undefined();
        space.reset(color::_colorspace_ICC::create(profile_));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // No profile, or one that does not parse: judged as sRGB here; the
        // latter fails when the metadata is built.
    }
    if (space->get_dataspace() == color::_colorspace::SPACE_RGB && photometric != kPhotometricRGB)
        _throw(tr("unsupported PhotometricInterpretation"));
    // The colour samples must match the space's channels; for example RGB with alpha has 4
    // samples, 1 extra and 3 colour, which matches sRGB.
    if (unsigned(space->datacount()) != format_.colour)
        _throw(tr("unbalanced number of colorspace/data components"));

    std::istream& s = *reader_;
    // The stream size is measured once by seeking to the end; a failed tellg gives 0, and every
    // strip then fails the bounds checks.
    s.seekg(0, std::ios::end);
    const std::streamoff end = s.tellg();
    stream_size_ = end > 0 ? std::uint64_t(end) : 0;
    s.clear();
}

// The wide-string form stored in the TIFF block; an unexpected type is reported with its number.
std::wstring _tiff32_decompressor::_str_dataformat() const {
    switch (type()) {
        case _dataformat::FLOAT32:
            return L"float";
        case _dataformat::UINT8:
            return L"8bit";
        case _dataformat::UINT16:
            return L"16bit";
    }
    return (utils::_basic_mformat<wchar_t>(L"Unknown ({0})") % int(type())).str();
}

// ---- decoding -----------------------------------------------------------

std::uint64_t _tiff32_decompressor::row_bytes() const {
    // Counts every sample of each pixel, extras included: 100 pixels of 4 uint16 samples give 800
    // bytes.
    return std::uint64_t(width_) * format_.samples * bytes_of(type());
}

void _tiff32_decompressor::check_strips() const {
    // Walks the strips in order and adds up the rows they can really produce; it stops at the
    // first strip whose bytes cannot decode to all its rows, and it fails unless every row is
    // covered.
    const std::uint64_t row_bytes = this->row_bytes();
    std::uint64_t row = 0;
    for (std::size_t j = 0; j < strip_offsets_.size() && row < std::uint64_t(height_); ++j) {
        // Only the last strip can be shorter: height 40 with 16 rows per strip gives 16, 16 and 8.
        const std::uint64_t rows = std::min<std::uint64_t>(rows_per_strip_, std::uint64_t(height_) - row);
        const std::uint64_t offset = strip_offsets_[j];
        // Only bytes inside the stream count, and a strip that starts past the end counts as
        // empty.
        const std::uint64_t there = offset < stream_size_ ? std::min<std::uint64_t>(strip_counts_[j], stream_size_ - offset) : 0;
        // Every row of the strip must fit what its bytes can decode to.
        if (_strip_decoder::max_decoded(compression_, there) < rows * row_bytes) break;
        row += rows;
    }
    if (row < std::uint64_t(height_)) basic_types::impl::throw_read_error();
}

void _tiff32_decompressor::read_pixels(void* raster, _task_controller& ctl) {
    const unsigned size = bytes_of(type());
    const std::uint64_t row_samples = std::uint64_t(width_) * format_.samples;
    const std::uint64_t row_bytes = this->row_bytes();
    // Output pixels hold only the colour samples, so out_row_bytes can be smaller than row_bytes.
    const std::size_t pixel_bytes = std::size_t(format_.colour) * size;
    const std::uint64_t out_row_bytes = std::uint64_t(width_) * pixel_bytes;

    const bool direct = format_.extra == 0;
    const bool uncompressed = compression_ == tiff::_tiff_compression::none;
    // Samples are swapped only when the file's byte order differs from the host's.
    const bool swap = (reader_.get_endianness() == basic_types::ENDIAN_BIG) != host_is_big();
    // Horizontal differencing is undone for LZW strips only; a Predictor tag on uncompressed or
    // PackBits data has no effect.
    const bool differenced = compression_ == tiff::_tiff_compression::lzw && predictor_ == kPredictorHorizontal;
    // The rows of a picture that is not upright are decoded a batch at a
    // time into `stored`, then placed where they stand upright. Uncompressed
    // rows of colour samples only are read straight to where they go.
    const bool upright = orientation_ == orientation::UPRIGHT;
    const bool in_place = uncompressed && direct;
    std::byte* const image = static_cast<std::byte*>(raster);
    std::vector<std::byte> stored;
    std::uint64_t batch_first = 0;
    // Where the colour samples of stored row r go.
    auto out_at = [&](std::uint64_t r) {
        // Upright rows go straight into the raster; other rows go into stored, counted from the
        // first row of the current batch.
        return upright ? image + r * out_row_bytes : stored.data() + (r - batch_first) * out_row_bytes;
    };
    std::istream& s = *reader_;
    // Ticks once per decoded row, height_ in all.
    _task_controller_tickable ticks(ctl, height_);

    // One decoder (and its LZW table) per worker thread for the whole file.
    struct _worker {
        explicit _worker(tiff::_tiff_compression c) : decoder(c) {}
        _strip_decoder decoder;
        std::vector<std::byte> scratch;  // rows with their extra samples
    };
    // Each worker is created lazily the first time a thread takes part, then reused for every
    // batch.
    tbb::enumerable_thread_specific<std::unique_ptr<_worker>> workers(
        [&] { return std::make_unique<_worker>(compression_); });

    // Colour samples in host order from the decoded rows of one strip.
    auto finish_rows = [&](std::byte* rows_at, std::uint64_t first_row, std::uint64_t rows) {
        // Swapping must come before undoing differencing, because the sums work on host-order
        // values.
        for (std::uint64_t r = 0; r < rows; ++r) {
            ticks.tick();
            std::byte* const p = rows_at + r * row_bytes;
            if (swap) to_host(p, std::size_t(row_samples), size);
            if (differenced) {
                if (size == 1) undo_differencing<std::uint8_t>(p, std::size_t(row_samples), format_.samples);
                else if (size == 2) undo_differencing<std::uint16_t>(p, std::size_t(row_samples), format_.samples);
                else undo_differencing<std::uint32_t>(p, std::size_t(row_samples), format_.samples);
            }
            // When every sample is a colour sample, the rows were decoded or read straight into
            // place and nothing is copied.
            if (!direct) {
                // The colour samples of each pixel; the extra ones stay behind.
                std::byte* const dst = out_at(first_row + r);
                const std::size_t pixel_in = std::size_t(format_.samples) * size;
                // The colour samples are the leading ones of each pixel, so copying the first
                // pixel_bytes of each pixel drops the extras.
                for (int x = 0; x < width_; ++x) std::memcpy(dst + x * pixel_bytes, p + x * pixel_in, pixel_bytes);
            }
        }
    };

    // A strip's place in the image and its bytes in the batch buffer.
    struct _job {
        std::size_t strip;
        std::uint64_t row, rows;
        std::uint64_t at;  // offset of its bytes in the batch (unless read in place)
    };
    std::vector<_job> batch;
    std::vector<std::byte> bytes;  // the batch's compressed strips

    std::uint64_t row = 0;
    std::size_t j = 0;
    // Each pass reads one batch in file order, decodes it in parallel and, when the image is not
    // upright, places its rows.
    while (row < std::uint64_t(height_) && j < strip_offsets_.size()) {
        // Read strips in file order until the batch holds enough work.
        batch.clear();
        batch_first = row;
        std::uint64_t batch_bytes = 0;
        // A batch closes once it holds at least 16 MiB, so it always takes one strip and a single
        // strip can exceed the limit.
        for (; j < strip_offsets_.size() && row < std::uint64_t(height_) && batch_bytes < kBatchBytes; ++j) {
            const std::uint64_t rows = std::min<std::uint64_t>(rows_per_strip_, std::uint64_t(height_) - row);
            if (rows == 0) continue;
            const std::uint64_t offset = strip_offsets_[j];
            const std::uint64_t count = strip_counts_[j];
            // Written as count > size - offset so that the sum of offset and count cannot
            // overflow.
            if (offset > stream_size_ || count > stream_size_ - offset) basic_types::impl::throw_read_error();
            s.clear();
            s.seekg(std::streamoff(offset));
            if (in_place) {
                // Straight into the image or the batch's rows: the strip's
                // bytes are its rows.
                const std::uint64_t need = rows * row_bytes;
                if (!upright) {
                    if (stored.size() < (row + rows - batch_first) * out_row_bytes)
                        stored.resize(std::size_t((row + rows - batch_first) * out_row_bytes));
                    batch_bytes += need;
                }
                // At most need bytes are read, so bytes past the strip's rows are ignored; a strip
                // that is too short fails the check that follows.
                s.read(reinterpret_cast<char*>(out_at(row)), std::streamsize(std::min(count, need)));
                if (std::uint64_t(s.gcount()) < need) basic_types::impl::throw_read_error();
                batch.push_back({j, row, rows, 0});
            } else {
                // Each compressed strip is appended after those already in the batch, at offset
                // batch_bytes.
                bytes.resize(std::size_t(batch_bytes + count));
                s.read(reinterpret_cast<char*>(bytes.data() + batch_bytes), std::streamsize(count));
                // The full byte count must arrive, since the decoder is given exactly that span.
                if (std::uint64_t(s.gcount()) != count) basic_types::impl::throw_read_error();
                batch.push_back({j, row, rows, batch_bytes});
                batch_bytes += count;
            }
            row += rows;
        }
        // stored must hold every row of the batch before out_at is used for it.
        if (!upright && stored.size() < (row - batch_first) * out_row_bytes)
            stored.resize(std::size_t((row - batch_first) * out_row_bytes));

        // Decode the batch's strips side by side.
        threads::parallel_for_limits(tbb::blocked_range<std::size_t>(0, batch.size(), 1),
                                     [&](const tbb::blocked_range<std::size_t>& range) {
            _worker& w = *workers.local();
            for (std::size_t k = range.begin(); k != range.end(); ++k) {
                const _job& job = batch[k];
                const std::uint64_t need = job.rows * row_bytes;
                std::byte* rows_at = out_at(job.row);
                if (!in_place) {
                    if (!direct) {
                        // With extra samples the whole rows are decoded into scratch, and
                        // finish_rows then copies the colour samples to their place.
                        w.scratch.resize(std::size_t(need));
                        rows_at = w.scratch.data();
                    }
                    const std::span<const std::byte> strip(bytes.data() + job.at, strip_counts_[job.strip]);
                    // A strip that decodes to fewer bytes than its rows need is a read error.
                    if (w.decoder.decode(strip, {rows_at, std::size_t(need)}) < need)
                        basic_types::impl::throw_read_error();
                }
                finish_rows(rows_at, job.row, job.rows);
            }
        });
        // Once the batch is decoded, its rows are copied from stored to where they stand in the
        // upright raster.
        if (!upright)
            orientation::place_rows(stored.data(), int(batch_first), int(row - batch_first), width_, height_,
                                    pixel_bytes, raster, orientation_);
    }
    // The strips ran out before every row was filled.
    if (row < std::uint64_t(height_)) basic_types::impl::throw_read_error();
}

// ---- factory and file ---------------------------------------------------

_input_tiff32_factory::~_input_tiff32_factory() = default;

// The caller owns the new file object.
_input_file_itf* _input_tiff32_factory::create_file(std::istream& stream) const {
    return new _input_tiff32_file(stream);
}

configuration::_config_node _input_tiff32_factory::get_schema() const {
    return configuration::_config_node(TIFF32_FORMAT_NAME, tr(TIFF32_FORMAT_DESCRIPTION), {TIFF32_FORMAT_ALIAS});
}

_input_tiff32_file::~_input_tiff32_file() = default;

std::string _input_tiff32_file::name() const { return TIFF32_FORMAT_NAME; }

void _input_tiff32_file::set_parameters(const configuration::_config_params&) {
    // No parameters: nothing to take.
}

image::_generic_image_meta* _input_tiff32_file::create_meta() { return new _input_tiff32_meta(decompressor_); }

_image_size _input_tiff32_file::image_size() {
    // The size reported is the upright one, as given by the decompressor.
    const orientation::_size upright = decompressor_.upright();
    return {upright.width, upright.height};
}

image::_generic_image* _input_tiff32_file::create_image(_task_controller& ctl) {
    // The strips' byte counts say before anything is allocated whether the
    // file can hold the image.
    decompressor_.check_strips();
    // The metadata is made first and handed to the image, which owns it from then on; img frees
    // the image if decoding throws.
    auto meta = std::make_unique<_input_tiff32_meta>(decompressor_);
    std::unique_ptr<image::_generic_image> img;
    void* raster = nullptr;
    // The image class follows the element type, and raster points into that image's own buffer.
    switch (decompressor_.type()) {
        case _dataformat::UINT8: {
            auto* p = new _input_tiff8_image(meta.release());
            img.reset(p);
            raster = p->get_raster().data();
            break;
        }
        case _dataformat::UINT16: {
            auto* p = new _input_tiff16_image(meta.release());
            img.reset(p);
            raster = p->get_raster().data();
            break;
        }
        case _dataformat::FLOAT32: {
            auto* p = new _input_tiff32_image(meta.release());
            img.reset(p);
            raster = p->get_raster().data();
            break;
        }
    }
    decompressor_.read_pixels(raster, ctl);
    return img.release();
}

// ---- metadata -----------------------------------------------------------

namespace {

color::_colorspace* colorspace_of(const _tiff32_decompressor& file) {
    // A stored profile that does not parse throws here, when the metadata is built; without a
    // profile, sRGB is created with true for integer samples and false for float.
    if (!file.profile().empty()) return color::_colorspace_ICC::create(file.profile());
    return color::_colorspace_sRGB::create(file.type() != _dataformat::FLOAT32);
}

// Dots per inch from the "TIFF" block; 0 when it does not say.
float dpi_of(const image::_meta_collection& group) {
    // Returns 0 when a tag is missing or the unit is neither inch nor centimetre: 300/1 per inch
    // gives 300, and 118/1 per centimetre gives 118 × 2.54 ≈ 299.7.
    try {
        const std::string unit = image::_meta_tag_read_string::get(group.get_tag("ResolutionUnit"));
        const image::_rational x = image::_meta_tag_read_rational::get(group.get_tag("XResolution"));
        const float dpi = float(x.numerator) / float(x.denominator);
        if (unit == kUnitInch) return dpi;
        if (unit == kUnitCentimeter) return dpi * 25.4f / 10.f;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A missing or unreadable resolution: no DPI.
    }
    return 0.f;
}

}  // namespace

// Delegates with the decompressor's upright size, so the bitmap's dimensions match the placed
// rows.
_input_tiff32_meta::_input_tiff32_meta(const _tiff32_decompressor& file)
    : _input_tiff32_meta(file, file.upright()) {}

_input_tiff32_meta::_input_tiff32_meta(const _tiff32_decompressor& file, orientation::_size size)
    : image::_bitmap_image_meta(size.width, size.height, colorspace_of(file)) {
    // Every format block the decompressor collected, TIFF and EXIF alike, is copied into the
    // image's metadata.
    for (const auto& [name, block] : file.blocks()) get_format_blocks()[name] = block;
    const float dpi = dpi_of(get_format(G_TIFF_BLOCK));
    // The DPI tag is written only when a positive resolution was found.
    if (dpi > 0) put_tag(image::VOV_META_DPI, image::_meta_tag_write_float::create_tag(dpi));
    // Only 8-bit images receive the B0 tag, with the fixed value G_TIFF8_B0.
    if (file.type() == _dataformat::UINT8)
        put_tag(image::get_meta_B0(), image::_meta_tag_write_float::create_tag(G_TIFF8_B0));
}

}  // namespace vov::io::tiff32_input
