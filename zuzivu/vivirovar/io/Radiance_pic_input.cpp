/*
 * Reads Radiance RGBE or XYZE picture files into float images. The _radpic_fileinfo constructor
 * reads header lines up to the first blank line, requires the signature among them, parses the
 * resolution line that follows, and records the stream offset where pixel data starts.
 * create_image seeks back to that offset, decodes every scanline into a flat vector of 4-byte
 * entries through _linereader and readline, and only then allocates the raster, mapping entries
 * into rows by the header's axis order and signs. _radpic_meta chooses the colour space and copies
 * the header variables into a metadata block.
 */
#include "vivirovar/io/Radiance_pic_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <locale>
#include <memory>
#include <sstream>

#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/utils/mformat.h"

namespace vov::io::radpic_input {

namespace {

// Passed to fail with the line number, so each error names this source.
constexpr const char* kSource = "zuzivu/vivirovar/io/Radiance_pic_input";
constexpr const char* kSignature = "#?RADIANCE";
constexpr const char* kInsufficient = "Insufficient data in Radiance stream";
constexpr const char* kInvalidRle = "Invalid RLE stream";
// The reference brightness of exponent 124 (a mantissa of about 1.4).
constexpr float kB0Scale = 1.4163712f;

// One header line without its terminator; false at the end of the stream
// with nothing read. A carriage return swallows the byte after it.
bool read_line(std::istream& s, std::string& line, std::uint64_t& header_bytes) {
    line.clear();
    bool any = false;
    // header_bytes is shared by every call for one header, so the RADPIC_MAX_HEADER limit covers
    // the whole header and not just one line, terminators included.
    for (;;) {
        const int c = s.get();
        // A last line without a terminator still counts as read; only an end reached with no bytes
        // returns false.
        if (c == std::char_traits<char>::eof()) return any;
        any = true;
        if (++header_bytes > RADPIC_MAX_HEADER) throw_exception(tr("Header too long"));
        if (c == '\n') return true;
        if (c == '\r') {
            // The swallowed byte is counted even when the stream has already ended.
            s.get();
            ++header_bytes;
            return true;
        }
        // Checked before appending, so a stored line is at most RADPIC_MAX_LINE characters.
        if (line.size() >= RADPIC_MAX_LINE) throw_exception(tr("Header line too long"));
        line += char(c);
    }
}

// Exactly `count` numbers followed by nothing but white space.
bool parse_numbers(const std::string& text, float* out, int count) {
    std::istringstream in(text);
    // The classic locale keeps '.' as the decimal point whatever the global locale is.
    in.imbue(std::locale::classic());
    for (int k = 0; k < count; ++k)
        if (!(in >> out[k]) || !std::isfinite(out[k])) return false;
    in >> std::ws;
    // Reaching the end after the white space is the only success, so "1.5 x" or a missing number
    // fails.
    return in.eof();
}

void value_error(const std::string& name) {
    throw_exception((utils::_mformat(tr("Can''t get value for variable ''{0}''")) % name).str());
}

// The bytes from the stream's position to its end; the position is kept.
std::uint64_t bytes_left(std::istream& s) {
    // Measures by seeking to the end and back; tellg gives -1 on failure, which the check below
    // turns into the insufficient-data error.
    const std::streamoff at = s.tellg();
    s.seekg(0, std::ios::end);
    const std::streamoff end = s.tellg();
    s.seekg(at);
    if (at < 0 || end < at || !s.good()) throw_exception(tr(kInsufficient));
    return std::uint64_t(end - at);
}

// The white point lies inside the primaries' triangle when the three edge cross products share a
// sign, for either winding. E.g. r(0.64,0.33), g(0.3,0.6), b(0.15,0.06), w(0.3127,0.329) gives
// c1≈-0.0887, c2≈-0.0475, c3≈-0.0879, so it is inside; a white exactly on an edge gives 0 and is
// refused.
bool white_inside(const float* p) {
    const double xr = p[0], yr = p[1], xg = p[2], yg = p[3], xb = p[4], yb = p[5], xw = p[6], yw = p[7];
    const double c1 = (yg - yr) * (xw - xr) - (xg - xr) * (yw - yr);
    const double c2 = (yb - yg) * (xw - xg) - (xb - xg) * (yw - yg);
    const double c3 = (yr - yb) * (xw - xb) - (xr - xb) * (yw - yb);
    return c1 * c2 > 0 && c1 * c3 > 0;
}

// Names match exactly, spaces included, and unknown names are ignored. Repeated EXPOSURE or
// COLORCORR lines multiply into the value already held, while PIXELASPECT is replaced. A FORMAT
// value must match exactly, with no surrounding blanks.
void scan_variable(_radpic_fileinfo& info, const std::string& name, const std::string& value) {
    float v = 0;
    if (name == "FORMAT") {
        if (value == "32-bit_rle_rgbe") info.format = _radpic_fileinfo::RGBE;
        else if (value == "32-bit_rle_xyze") info.format = _radpic_fileinfo::XYZE;
        else throw_exception(tr("Invalid datatype"));
    } else if (name == "EXPOSURE") {
        if (!parse_numbers(value, &v, 1)) value_error(name);
        info.exposure *= v;
    } else if (name == "COLORCORR") {
        if (!parse_numbers(value, &v, 1)) value_error(name);
        info.colorcorr *= v;
    } else if (name == "PIXELASPECT") {
        if (!parse_numbers(value, &v, 1)) value_error(name);
        info.pixelaspect = v;
    } else if (name == "SOFTWARE") {
        info.software = value;
    } else if (name == "VIEW") {
        info.view = value;
    } else if (name == "PRIMARIES") {
        float p[8];
        if (!parse_numbers(value, p, 8)) throw_exception(tr("Can't parse PRIMARIES"));
        // PRIMARIES whose white lies outside the triangle are dropped without error, keeping any
        // earlier accepted set.
        if (white_inside(p)) info.primaries.assign(p, p + 8);
    }
}

// A count of the resolution line: digits only, at most INT_MAX.
bool parse_count(const char*& p, unsigned& out) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return false;
    std::uint64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + unsigned(*p++ - '0');
        // Stopping at 0x7FFFFFFF keeps the later int conversion and sign change from overflowing.
        if (v > 0x7FFFFFFF) return false;
    }
    out = unsigned(v);
    return true;
}

// Takes any single non-blank character; validity is judged by the caller.
bool parse_char(const char*& p, char& out) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == 0) return false;
    out = *p++;
    return true;
}

std::wstring latin1(const std::string& s) {
    std::wstring w;
    w.reserve(s.size());
    // Each byte becomes the code point of the same value, so 0xE9 gives U+00E9.
    for (unsigned char c : s) w += wchar_t(c);
    return w;
}

}  // namespace

void throw_exception(const std::string& message) {
    fail(kSource, __LINE__, utils::_mformat(tr("RADIANCE pic input: {0}")) % message);
}

// ---- header ---------------------------------------------------------------

_radpic_fileinfo::_radpic_fileinfo(std::istream& s) {
    std::string line;
    std::uint64_t header_bytes = 0;
    bool signature = false;
    // The signature may appear on any line before the blank one, and other '#' lines or lines
    // without '=' are skipped.
    while (read_line(s, line, header_bytes) && !line.empty()) {
        if (line == kSignature) {
            signature = true;
            continue;
        }
        if (line[0] == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        scan_variable(*this, line.substr(0, eq), line.substr(eq + 1));
    }
    if (!signature) throw_exception(tr("Format identifier not found"));
    // The result is not checked here: a missing line leaves an empty string, which the parse below
    // rejects.
    read_line(s, line, header_bytes);
    const char* p = line.c_str();
    char sign1, axis1, sign2, axis2;
    unsigned n1, n2;
    // For "-Y 480 +X 640": sign1 '-', axis1 'Y', n1 480, sign2 '+', axis2 'X', n2 640; trailing
    // white space is allowed below.
    const bool parsed = parse_char(p, sign1) && parse_char(p, axis1) && parse_count(p, n1) && parse_char(p, sign2) &&
                        parse_char(p, axis2) && parse_count(p, n2);
    while (parsed && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (!parsed || *p != 0 || (sign1 != '+' && sign1 != '-') || (sign2 != '+' && sign2 != '-') ||
        (axis1 != 'X' && axis1 != 'Y') || (axis2 != 'X' && axis2 != 'Y') || axis1 == axis2)
        throw_exception(tr("Can't parse sizes string"));
    // In that example s1 = -480 and s2 = 640, so x_major is false, x_size 640, y_size -480, first
    // 480 scanlines of second 640 entries.
    const int s1 = sign1 == '-' ? -int(n1) : int(n1);
    const int s2 = sign2 == '-' ? -int(n2) : int(n2);
    x_major = axis1 == 'X';
    x_size = x_major ? s1 : s2;
    y_size = x_major ? s2 : s1;
    first = n1;
    second = n2;
    // Every scanline takes at least one 4-byte entry.
    if (n1 == 0 || n2 == 0 || std::uint64_t(n1) * n2 > RADPIC_MAX_PIXELS)
        throw_exception(tr("Invalid image size"));
    // create_image seeks here, so the header is not read again.
    data = s.tellg();
}

// ---- pixel data -----------------------------------------------------------

void _linereader::fill(std::istream& stream) {
    // Once the stream has failed or ended, the bytes already buffered are all that remain to
    // decode.
    if (!stream.good()) return;
    // Unread bytes move to the front so the read below can top the buffer up to its full size.
    if (pos_ != 0 && count_ != 0) std::memmove(buffer_.data(), buffer_.data() + pos_, count_);
    pos_ = 0;
    stream.read(reinterpret_cast<char*>(buffer_.data() + count_), std::streamsize(buffer_.size() - count_));
    count_ += std::size_t(stream.gcount());
}

unsigned char _linereader::byte() {
    // A truncated scanline ends in this error instead of reading stale buffer bytes.
    if (count_ == 0) throw_exception(tr(kInsufficient));
    --count_;
    return buffer_[pos_++];
}

_linereader& operator>>(_linereader& r, _colorentry& e) {
    if (r.count_ < 4) throw_exception(tr(kInsufficient));
    std::memcpy(e.c, r.buffer_.data() + r.pos_, 4);
    r.pos_ += 4;
    r.count_ -= 4;
    return r;
}

void readline(_linereader& reader, std::vector<_colorentry>& entries, std::size_t length) {
    if (length == 0) return;
    const std::size_t base = entries.size();
    _colorentry e0;
    reader >> e0;
    // The per-component form applies only when the entry is 2,2 with the high bit of c[2] clear
    // and the length is 3 to 32767. Its last two bytes must restate the length, e.g. 2,2,2,128 for
    // 640.
    if (length >= 3 && length <= 32767 && e0.c[0] == 2 && e0.c[1] == 2 && e0.c[2] < 128) {
        if (std::size_t(e0.c[2]) * 256 + e0.c[3] != length) throw_exception(tr(kInvalidRle));
        entries.resize(base + length);
        _colorentry* const out = entries.data() + base;
        // Each of the four components is coded separately: a code above 128 repeats the next byte
        // code-128 times, otherwise that many literal bytes follow.
        for (int component = 0; component < 4; ++component) {
            std::size_t k = 0;
            while (k < length) {
                const unsigned code = reader.byte();
                if (code > 128) {
                    const std::size_t run = code - 128;
                    if (run > length - k) throw_exception(tr(kInvalidRle));
                    const unsigned char v = reader.byte();
                    for (std::size_t n = 0; n < run; ++n) out[k++].c[component] = v;
                } else {
                    if (code > length - k) throw_exception(tr(kInvalidRle));
                    // A literal run longer than the buffered bytes is refused before any of it is
                    // written.
                    if (code > reader.unread()) throw_exception(tr(kInsufficient));
                    for (unsigned n = 0; n < code; ++n) out[k++].c[component] = reader.byte();
                }
            }
        }
        return;
    }
    // Any other first entry is a pixel, so a scanline never starts with a repeat of the previous
    // scanline's last entry.
    entries.push_back(e0);
    unsigned shift = 0;
    std::size_t pos = 1;
    while (pos < length) {
        _colorentry e;
        reader >> e;
        if (e.c[0] == 1 && e.c[1] == 1 && e.c[2] == 1) {
            // Consecutive repeat codes multiply by 256; a count past the
            // scanline's end (or too large to say) is refused.
            const std::uint64_t count = e.c[3] == 0 ? 0 : std::uint64_t(e.c[3]) << std::min(shift, 32u);
            if (count > length - pos) throw_exception(tr(kInvalidRle));
            const _colorentry previous = entries.back();
            entries.resize(base + pos + std::size_t(count), previous);
            pos += std::size_t(count);
            shift = std::min(shift + 8, 40u);
        } else {
            entries.push_back(e);
            ++pos;
            shift = 0;
        }
    }
}

// ---- factory and file -----------------------------------------------------

_input_radpic_factory::~_input_radpic_factory() = default;

_input_file_itf* _input_radpic_factory::create_file(std::istream& stream) const {
    // The caller owns the returned file, which reads the given stream.
    return new _input_radpic_file(stream);
}

configuration::_config_node _input_radpic_factory::get_schema() const {
    configuration::_config_node node(RADPIC_FORMAT_NAME, tr(RADPIC_FORMAT_DESCRIPTION), {RADPIC_FORMAT_ALIAS});
    node.register_param(RADPIC_SRGB, intl::_dgettext(G_IO_DOMAIN));
    return node;
}

_input_radpic_file::~_input_radpic_file() = default;

std::string _input_radpic_file::name() const { return RADPIC_FORMAT_NAME; }

void _input_radpic_file::set_parameters(const configuration::_config_params& params) {
    // Used only when a colour space is chosen in create_meta and create_image.
    srgb_ = RADPIC_SRGB.get(params);
}

image::_generic_image_meta* _input_radpic_file::create_meta() { return new _radpic_meta(info_, srgb_); }

_image_size _input_radpic_file::image_size() { return {info_.width(), info_.height()}; }

image::_generic_image* _input_radpic_file::create_image(_task_controller& ctl) {
    // S is the number of scanlines and L the number of entries in each.
    const std::size_t S = info_.first, L = info_.second;
    // Clears eof or fail flags from earlier reads so that the seek works and create_image can run
    // again.
    stream_.clear();
    stream_.seekg(info_.data);
    const std::uint64_t left = bytes_left(stream_);

    // The entries grow with the scanlines decoded and the raster comes after
    // them, so that a short file fails before the image is allocated.
    std::vector<_colorentry> entries;
    {
        // Decoding takes the first 66% of progress, ticked once per scanline.
        _task_controller_scaled phase(ctl, 0.f, 0.66f);
        _task_controller_tickable ticks(phase, int(S));
        // Room for the longest valid scanline (a per-component encoding of
        // nothing but dumps is longer than the flat form), but never more
        // than the stream still holds.
        _linereader reader(std::size_t(std::min<std::uint64_t>(4 * L + 4 + 4 * ((L + 127) / 128), left)));
        for (std::size_t i = 0; i < S; ++i) {
            ticks.tick();
            // Refilled before every scanline, so each scanline finds a full buffer or everything
            // left in the stream.
            reader.fill(stream_);
            readline(reader, entries, L);
        }
    }
    std::unique_ptr<_input_radpic_image> image(new _input_radpic_image(new _radpic_meta(info_, srgb_)));

    const int width = info_.width(), height = info_.height();
    float* raster = image->get_raster().data();
    int smallest = 255;
    _task_controller_scaled phase(ctl, 0.66f, 1.f);
    _task_controller_tickable ticks(phase, height);
    for (int j = 0; j < height; ++j) {
        ticks.tick();
        // A positive Y size stores the last raster row first. For "-Y 480 +X 640" y = j and x = k,
        // giving entries[j * 640 + k].
        const std::size_t y = info_.y_size >= 0 ? std::size_t(height - 1 - j) : std::size_t(j);
        float* out = raster + std::size_t(j) * std::size_t(width) * 3;
        for (int k = 0; k < width; ++k) {
            const std::size_t x = info_.x_size <= 0 ? std::size_t(width - 1 - k) : std::size_t(k);
            // With X as the major axis, scanlines run along x, so x selects the scanline.
            const _colorentry& e = info_.x_major ? entries[x * L + y] : entries[y * L + x];
            const int exponent = e.c[3];
            smallest = std::min(smallest, exponent);
            // Exponent 0 is black, and it also pulls smallest down to 0.
            if (exponent == 0) {
                out[3 * k] = out[3 * k + 1] = out[3 * k + 2] = 0.f;
            } else {
                // Each value is mantissa × 2^(exponent-136); e.g. mantissa 128 with exponent 128
                // gives 0.5.
                const float scale = float(std::ldexp(1.0, exponent - 136));
                for (int c = 0; c < 3; ++c) out[3 * k + c] = float(e.c[c]) * scale;
            }
        }
    }
    // B0 is kB0Scale × 2^(smallest-124), so a smallest exponent of 124 gives kB0Scale itself.
    image->get_meta().put_tag(image::get_meta_B0(),
                              image::_meta_tag_write_float::create_tag(
                                  float(std::ldexp(double(kB0Scale), smallest - 124))));
    return image.release();
}

// ---- metadata -------------------------------------------------------------

color::_colorspace* _radpic_meta::_create_colorspace(const _radpic_fileinfo& info, bool srgb) {
    // XYZE data is always XYZ, whatever primaries the header gives.
    if (info.format == _radpic_fileinfo::XYZE) return color::_colorspace_XYZ::create();
    const std::vector<float>& p = info.primaries;
    if (!p.empty()) return color::_colorspace_RGB::create(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    if (srgb) return color::_colorspace_sRGB::create(false);
    // The fixed chromaticities used when the header gives no primaries and srgb is off.
    return color::_colorspace_RGB::create(0.64f, 0.33f, 0.29f, 0.60f, 0.15f, 0.06f, 0.333f, 0.333f);
}

// Every header value is stored, the strings widened byte by byte. PRIMARIES appears only for an
// accepted set, and FORMAT is empty when neither form was declared.
_radpic_meta::_radpic_meta(const _radpic_fileinfo& info, bool srgb)
    : image::_bitmap_image_meta(info.width(), info.height(), _create_colorspace(info, srgb)) {
    using image::_meta_tag_write_float;
    using image::_meta_tag_write_string;
    image::_meta_collection block;
    block.put_tag("COLORCORR", _meta_tag_write_float::create_tag(info.colorcorr));
    block.put_tag("EXPOSURE", _meta_tag_write_float::create_tag(info.exposure));
    block.put_tag("Height", image::_meta_tag_write_int::create_tag(info.height()));
    block.put_tag("Width", image::_meta_tag_write_int::create_tag(info.width()));
    block.put_tag("PIXELASPECT", _meta_tag_write_float::create_tag(info.pixelaspect));
    block.put_tag("VIEW", _meta_tag_write_string::create_tag(latin1(info.view)));
    if (!info.primaries.empty()) block.put_tag("PRIMARIES", _meta_tag_write_float::create_tag(info.primaries));
    const wchar_t* format = info.format == _radpic_fileinfo::XYZE   ? L"XYZE"
                            : info.format == _radpic_fileinfo::RGBE ? L"RGBE"
                                                                    : L"";
    block.put_tag("FORMAT", _meta_tag_write_string::create_tag(format));
    block.put_tag("SOFTWARE", _meta_tag_write_string::create_tag(latin1(info.software)));
    // Replaces any block already stored under RADPIC_BLOCK.
    get_format_blocks()[RADPIC_BLOCK] = block;
}

}  // namespace vov::io::radpic_input
