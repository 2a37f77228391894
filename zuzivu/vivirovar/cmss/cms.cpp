#include "vivirovar/cmss/cms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include <tbb/enumerable_thread_specific.h>

#include "vivirovar/benchmark.h"
#include "vivirovar/bitmap_sample_rows.h"
#include "vivirovar/cmss/cmss_errors.h"
#include "vivirovar/cmss/elem_mdcurves.h"
#include "vivirovar/cmss/internal_rgb_rows.h"
#include "vivirovar/color.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/plugin_build.h"
#include "vivirovar/utils/band_pipeline.h"
#include "vivirovar/utils/logger.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::cmss {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/cmss/cms";

// The linear brightness that the mean log brightness of an HDR image
// stands for once it is opened (the plug-in's build keeps the chosen B0).
constexpr float kHdrMeanBrightness = 0.25494695f;
// Bytes from one pixel record of a line to the next.
constexpr long kLineStride = long(_cmss_line::CHANNELS * sizeof(float));

using color::_colorspace;
using image::_bitmap_image_common;
using image::_bitmap_image_dest;
using image::_bitmap_image_meta;
using image::_bitmap_image_source;
using image::_generic_image;
using image::_internal_image;
using image::_internal_image_meta;
using image::IMGTYPE_BITMAP;

// Refuses an image of a kind the conversion does not take, at the caller's
// line.
[[noreturn]] void refuse_image(int line) {
    cmss_fail<_brxerror_logic>(kSource, line, "Illegal image passed");
}

// The first `channels` samples of `width` pixels, from records `from_step`
// floats apart to records `to_step` floats apart.
void copy_pixels(const float* from, int from_step, float* to, int to_step, int width,
                 int channels) {
    if (channels == 3) {
        for (int x = 0; x < width; ++x, from += from_step, to += to_step) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    } else {
        for (int x = 0; x < width; ++x, from += from_step, to += to_step)
            for (int k = 0; k < channels; ++k) to[k] = from[k];
    }
}

// Row adapters: fill(y, first, line) puts pixels [first, first +
// line.size()) of row y into the line, take(y, first, line, last) stores
// them, last telling the row's last piece; a row comes piece by piece, in
// order (see _cmss_converter). Each thread works on its own copy (see
// _thread_rows); buffers are made on the first row a copy handles, never
// per row.

// A row of floats made on first use; a copy starts without one, so that
// each thread's copy makes its own.
class _lazy_row {
public:
    _lazy_row() = default;
    _lazy_row(const _lazy_row&) {}
    _lazy_row& operator=(const _lazy_row&) = delete;

    utils::_autobuf<float>& get(std::int64_t count) {
        if (!m_row) m_row = std::make_unique<utils::_autobuf<float>>(count);
        return *m_row;
    }

private:
    std::unique_ptr<utils::_autobuf<float>> m_row;
};

// Reads rows of a bitmap into the leading channels of a line.
class _input_bitmap_adapter {
public:
    _input_bitmap_adapter(const _bitmap_image_source& src, int width, int channels)
        : m_src(&src), m_width(width), m_channels(channels) {}

    void fill(int y, int first, _cmss_line& line) {
        utils::_autobuf<float>& row = m_row.get(std::int64_t(m_width) * m_channels);
        if (first == 0) m_src->read_scan(y, row);
        copy_pixels(row.data() + std::ptrdiff_t(first) * m_channels, m_channels, line.data(),
                    _cmss_line::CHANNELS, int(line.size()), m_channels);
    }

private:
    const _bitmap_image_source* m_src;
    int m_width;
    int m_channels;
    _lazy_row m_row;
};

// Decodes rows of an internal image (b, e, f and B0) into DEF triples.
class _input_vav_adapter {
public:
    _input_vav_adapter(const _internal_image& src, const color::_colorconverter& vav2def)
        : m_src(&src), m_B0(src.get_B0()), m_vav2def(&vav2def) {}

    void fill(int y, int first, _cmss_line& line) const {
        m_vav2def->separated_to_interleaved(
            m_src->channelb().row_begin(y) + first, m_src->channele().row_begin(y) + first,
            m_src->channelf().row_begin(y) + first, line.data(), kLineStride, int(line.size()),
            m_B0);
    }

    const _internal_image& image() const { return *m_src; }
    float B0() const { return m_B0; }

private:
    const _internal_image* m_src;
    float m_B0;
    const color::_colorconverter* m_vav2def;
};

// Gathers the pieces of a row from the leading `channels` of lines into a
// row of that many floats a pixel, and hands it to the sink, sink(y, row),
// once its last piece has come.
template <class Sink>
class _row_gathering_adapter {
public:
    _row_gathering_adapter(Sink sink, int width, int channels)
        : m_sink(sink), m_width(width), m_channels(channels) {}

    void take(int y, int first, const _cmss_line& line, bool last) {
        utils::_autobuf<float>& row = m_row.get(std::int64_t(m_width) * m_channels);
        copy_pixels(line.data(), _cmss_line::CHANNELS,
                    row.data() + std::ptrdiff_t(first) * m_channels, m_channels, int(line.size()),
                    m_channels);
        if (last) m_sink(y, row);
    }

private:
    Sink m_sink;
    int m_width;
    int m_channels;
    _lazy_row m_row;
};

// Rows of a bitmap.
struct _bitmap_rows_sink {
    _bitmap_image_dest* dest;
    void operator()(int y, const utils::_autobuf<float>& row) const { dest->write_scan(y, row); }
};
using _output_bitmap_adapter = _row_gathering_adapter<_bitmap_rows_sink>;

// DEF rows for the internal image's recipient, in triples.
struct _def_rows_sink {
    image::_internal_image_DEF_row_recipient* recipient;
    void operator()(int y, const utils::_autobuf<float>& row) const {
        recipient->set_DEF(y, row.data(), long(3 * sizeof(float)));
    }
};
using _output_def_adapter = _row_gathering_adapter<_def_rows_sink>;

// Sample tables: a chain's first or last element folded together with the
// conversion of a bitmap's integer samples, one table per channel. The
// tables are made by running the element itself (input) or by reading its
// own tables (output), so the folded rows are the same to the bit.

// Entries of a table indexed by a sample of type T.
template <class T>
constexpr std::size_t kSampleEntries = std::size_t(1) << (8 * sizeof(T));

// The curves a chain starts with, when they change no channel beyond the
// bitmap's: folded with the sample reading, channel c's value of sample v is
// entry c * kSampleEntries<T> + v. Empty when the chain starts otherwise.
template <class T>
std::vector<float> input_table(const _transop_vect& chain, int channels) {
    if (chain.empty() || channels < 1) return {};
    const auto* curves = dynamic_cast<const elem_mdcurves::_elem_mdcurve*>(chain.front());
    if (!curves) return {};
    for (std::uint32_t c = std::uint32_t(channels); c < _cmss_line::CHANNELS; ++c)
        if (curves->changes(c)) return {};
    constexpr std::size_t n = kSampleEntries<T>;
    _cmss_line line(n);
    for (std::size_t v = 0; v < n; ++v)
        for (int c = 0; c < channels; ++c)
            line.pixel(v)[c] = _bitmap_image_common<T>::read_sample(T(v));
    curves->run(line);
    std::vector<float> table(n * std::size_t(channels));
    for (int c = 0; c < channels; ++c)
        for (std::size_t v = 0; v < n; ++v) table[std::size_t(c) * n + v] = line.pixel(v)[c];
    return table;
}

// The curves a chain ends with, when each of the bitmap's channels goes
// through a table: folded with the sample writing, channel c's sample of
// value x is entry c * 65536 + table_index(x), encode(table value). Empty
// when the chain ends otherwise.
template <class T, class Encode>
std::vector<T> output_table(const _transop_vect& chain, int channels, const Encode& encode) {
    if (chain.empty() || channels < 1) return {};
    const auto* curves = dynamic_cast<const elem_mdcurves::_elem_mdcurve*>(chain.back());
    if (!curves) return {};
    constexpr std::size_t n = elem_mdcurves::TABLE_SIZE;
    std::vector<const float*> tables;
    for (int c = 0; c < channels; ++c) {
        const float* t = curves->table_of(std::uint32_t(c));
        if (!t) return {};
        tables.push_back(t);
    }
    std::vector<T> table(n * std::size_t(channels));
    for (int c = 0; c < channels; ++c)
        for (std::size_t i = 0; i < n; ++i)
            table[std::size_t(c) * n + i] = encode(tables[c][i]);
    return table;
}

// Reads rows of an integer bitmap straight through its input table.
template <class T>
class _input_table_adapter {
public:
    _input_table_adapter(const _bitmap_image_common<T>& src, int width, int channels,
                         const std::vector<float>& table)
        : m_raster(src.get_raster().data()), m_width(width), m_channels(channels),
          m_table(table.data()) {}

    void fill(int y, int first, _cmss_line& line) const {
        constexpr std::size_t n = kSampleEntries<T>;
        const T* s = m_raster + (std::ptrdiff_t(y) * m_width + first) * m_channels;
        float* p = line.data();
        const int pixels = int(line.size());
        if (m_channels == 3) {
            const float *t0 = m_table, *t1 = m_table + n, *t2 = m_table + 2 * n;
            for (int x = 0; x < pixels; ++x, s += 3, p += _cmss_line::CHANNELS) {
                p[0] = t0[s[0]];
                p[1] = t1[s[1]];
                p[2] = t2[s[2]];
            }
            return;
        }
        for (int x = 0; x < pixels; ++x, s += m_channels, p += _cmss_line::CHANNELS)
            for (int c = 0; c < m_channels; ++c) p[c] = m_table[std::size_t(c) * n + s[c]];
    }

private:
    const T* m_raster;
    int m_width;
    int m_channels;
    const float* m_table;
};

// The rows of samples of type T a conversion stores itself: a bitmap's
// raster, or the rows a destination hands out.
template <class T>
class _sample_rows_target {
public:
    _sample_rows_target(_bitmap_image_common<T>& dest, int width, int channels)
        : m_raster(dest.get_raster().data()), m_row_samples(std::ptrdiff_t(width) * channels) {}
    explicit _sample_rows_target(image::_bitmap_image_sample_rows& dest) : m_rows(&dest) {}

    T* row(int y) const {
        return m_rows ? static_cast<T*>(m_rows->sample_row(y)) : m_raster + y * m_row_samples;
    }

private:
    T* m_raster = nullptr;
    std::ptrdiff_t m_row_samples = 0;
    image::_bitmap_image_sample_rows* m_rows = nullptr;
};

// Writes rows of integer samples straight through an output table.
template <class T>
class _output_table_adapter {
public:
    _output_table_adapter(_sample_rows_target<T> target, int channels,
                          std::shared_ptr<const std::vector<T>> table)
        : m_target(target), m_channels(channels), m_owner(std::move(table)),
          m_table(m_owner->data()) {}

    void take(int y, int first, const _cmss_line& line, bool /*last*/) const {
        constexpr std::size_t n = elem_mdcurves::TABLE_SIZE;
        using elem_mdcurves::table_index;
        T* d = m_target.row(y) + std::ptrdiff_t(first) * m_channels;
        const float* p = line.data();
        const int pixels = int(line.size());
        if (m_channels == 3) {
            const T *t0 = m_table, *t1 = m_table + n, *t2 = m_table + 2 * n;
            for (int x = 0; x < pixels; ++x, d += 3, p += _cmss_line::CHANNELS) {
                const simd::v4si k = elem_mdcurves::table_indices(simd::load4(p));
                d[0] = t0[k[0]];
                d[1] = t1[k[1]];
                d[2] = t2[k[2]];
            }
            return;
        }
        for (int x = 0; x < pixels; ++x, d += m_channels, p += _cmss_line::CHANNELS)
            for (int c = 0; c < m_channels; ++c)
                d[c] = m_table[std::size_t(c) * n + std::size_t(table_index(p[c]))];
    }

private:
    _sample_rows_target<T> m_target;
    int m_channels;
    // Shared by the copies of the row functor, which may outlive the call
    // that made the table (a row renderer).
    std::shared_ptr<const std::vector<T>> m_owner;
    const T* m_table;
};

// The elements [first, last) of a chain, run in order.
struct _chain_part {
    const _transop_vect* chain;
    std::size_t first;
    std::size_t last;

    explicit _chain_part(const _transformation& t)
        : chain(&t.elements()), first(0), last(t.elements().size()) {}
    void run(_cmss_line& line) const {
        for (std::size_t i = first; i < last; ++i) (*chain)[i]->run(line);
    }
};

// Pixels of a row that go through the chain at once: a line this long stays
// in a worker's caches, and a first conversion maps a few pages for it
// rather than a whole row's records. A multiple of every vector width and of
// the stretches of the plane conversions, so that the pieces split a row
// where their loops split it.
constexpr int kPiecePixels = 1024;

// The row functor of the parallel loop: one row in, through the chain, out,
// in pieces of kPiecePixels pixels.
template <class In, class Out>
class _cmss_converter {
public:
    _cmss_converter(In in, Out out, const _transformation& t, int width)
        : _cmss_converter(std::move(in), std::move(out), _chain_part(t), width) {}
    _cmss_converter(In in, Out out, _chain_part part, int width)
        : m_in(std::move(in)), m_out(std::move(out)), m_part(part), m_width(width) {}
    _cmss_converter(const _cmss_converter& o)
        : m_in(o.m_in), m_out(o.m_out), m_part(o.m_part), m_width(o.m_width) {}

    void operator()(int y) {
        for (int first = 0; first < m_width; first += kPiecePixels) {
            const int n = std::min(kPiecePixels, m_width - first);
            _cmss_line& line = line_for(n);
            m_in.fill(y, first, line);
            m_part.run(line);
            m_out.take(y, first, line, first + n == m_width);
        }
    }

private:
    In m_in;
    Out m_out;
    _chain_part m_part;
    int m_width;
    // The line for a piece of n pixels: one for the whole pieces, one for the
    // shorter last piece of a row.
    _cmss_line& line_for(int n) {
        std::unique_ptr<_cmss_line>& line = n == kPiecePixels ? m_line : m_last;
        if (!line) line = std::make_unique<_cmss_line>(static_cast<unsigned long>(n));
        return *line;
    }

    std::unique_ptr<_cmss_line> m_line;
    std::unique_ptr<_cmss_line> m_last;
};

// The row loop of every conversion, one tick of ctl per row. The plug-in's
// build runs the rows on the pool directly, without the library's loop
// service: an error thrown in a row reaches the caller as the pool captured
// it, the very exception with its class and texts.
template <class F>
void run_rows(_task_controller& ctl, int rows, const F& f) {
    if (!g_plugin_build) {
        threads::parallel_for_rows(ctl, rows, f);
        return;
    }
    if (rows <= 0) return;
    _task_controller_tickable ticks(ctl, rows);
    const tbb::blocked_range<int> range(0, rows, 1);
    threads::internal::_execute_parallel_for_with_helper<int, F>(
        range, threads::internal::_helper<int, F>(f, &ticks))();
}

// A row functor with buffers, run on rows counted from `first`. The pool
// hands every sub-range a copy of the loop's functor; these copies share one
// copy of f a thread, made on the thread's first row, so that the buffers
// are made once a thread rather than once a sub-range. No row waits on the
// pool for other rows (a fresh block's passes run isolated), so no other row
// runs on a thread while one of its rows is under way.
template <class F>
class _thread_rows {
public:
    _thread_rows(const F& f, int first)
        : m_copies(std::make_shared<tbb::enumerable_thread_specific<F>>(f)), m_first(first) {}
    void operator()(int y) const { m_copies->local()(m_first + y); }

private:
    std::shared_ptr<tbb::enumerable_thread_specific<F>> m_copies;
    int m_first;
};

// Converts rows [first, first + rows) of src, of `height` rows in all, into
// out through t, folding the chain's leading curves into the sample reading
// when src is an 8- or 16-bit bitmap whose samples are `channels` to a pixel.
template <class Out>
void convert_bitmap_rows(_task_controller& ctl, const _bitmap_image_source& src, int width,
                         int height, int first, int rows, int channels, const _transformation& t,
                         Out out) {
    const auto folded = [&](const auto* bitmap) {
        using T = std::remove_cv_t<std::remove_pointer_t<decltype(bitmap->get_raster().data())>>;
        if (!bitmap) return false;
        // The folded reading walks the raster itself; a raster of another
        // layout goes through read_scan, which checks its bounds.
        if (std::int64_t(bitmap->get_raster().size()) != std::int64_t(width) * height * channels)
            return false;
        const std::vector<float> table = input_table<T>(t.elements(), channels);
        if (table.empty()) return false;
        _chain_part rest(t);
        rest.first = 1;
        using C = _cmss_converter<_input_table_adapter<T>, Out>;
        run_rows(ctl, rows,
                 _thread_rows<C>(C(_input_table_adapter<T>(*bitmap, width, channels, table), out,
                                 rest, width),
                               first));
        return true;
    };
    if (folded(dynamic_cast<const _bitmap_image_common<unsigned char>*>(&src))) return;
    if (folded(dynamic_cast<const _bitmap_image_common<unsigned short>*>(&src))) return;
    using C = _cmss_converter<_input_bitmap_adapter, Out>;
    run_rows(ctl, rows,
             _thread_rows<C>(C(_input_bitmap_adapter(src, width, channels), out, t, width), first));
}

// Rows of an internal image through the one-pass kernel into rows of three
// samples of type T: through the output tables for integer samples, as they
// come for floats (table null).
template <class T>
class _internal_rgb_converter {
public:
    _internal_rgb_converter(const _input_vav_adapter& in, const _internal_rgb_rows& kernel,
                            _sample_rows_target<T> target, std::shared_ptr<const std::vector<T>> table,
                            int width)
        : m_image(&in.image()), m_decode(in.B0()), m_kernel(kernel), m_target(target),
          m_owner(std::move(table)), m_table(m_owner ? m_owner->data() : nullptr), m_width(width) {}

    void operator()(int y) const {
        const float* b = m_image->channelb().row_begin(y);
        const float* e = m_image->channele().row_begin(y);
        const float* f = m_image->channelf().row_begin(y);
        if constexpr (std::is_same_v<T, float>)
            m_kernel.run(m_decode, b, e, f, m_width, m_target.row(y));
        else
            m_kernel.run(m_decode, b, e, f, m_width, m_target.row(y), m_table);
    }

private:
    const _internal_image* m_image;
    color::_b2B m_decode;
    _internal_rgb_rows m_kernel;
    _sample_rows_target<T> m_target;
    // Kept alive as in _output_table_adapter.
    std::shared_ptr<const std::vector<T>> m_owner;
    const T* m_table;
    int m_width;
};

// Converts the rows of an internal image into dest through t: in one pass
// (internal_rgb_rows.h) when the kernel runs the chain, its trailing curves
// left out; otherwise element by element. The chain's trailing curves are
// folded into the sample writing when dest is an 8- or 16-bit bitmap or
// hands out 8- or 16-bit rows. run(row) receives the row functor, which
// converts the absolute row it is called with.
template <class Run>
void convert_rows_to_bitmap(const _input_vav_adapter& in, _bitmap_image_dest& dest, int width,
                            int channels, const _transformation& t, const Run& run) {
    // Elements [0, last) by the kernel into target, through table.
    const auto one_pass = [&](std::size_t last, auto target, auto table) {
        if (channels != 3) return false;
        const std::optional<_internal_rgb_rows> kernel = _internal_rgb_rows::of(t.elements(), 0, last);
        if (!kernel) return false;
        using C = _internal_rgb_converter<typename decltype(table)::element_type::value_type>;
        run(C(in, *kernel, target, std::move(table), width));
        return true;
    };
    // T: the sample type; target: the bitmap's raster or the destination's
    // rows.
    const auto folded = [&](auto sample, auto target, const auto& encode) {
        using T = decltype(sample);
        auto table = std::make_shared<const std::vector<T>>(output_table<T>(t.elements(), channels, encode));
        if (table->empty()) return false;
        if (one_pass(t.elements().size() - 1, target, table)) return true;
        _chain_part rest(t);
        rest.last -= 1;
        using C = _cmss_converter<_input_vav_adapter, _output_table_adapter<T>>;
        run(C(in, _output_table_adapter<T>(target, channels, std::move(table)), rest, width));
        return true;
    };
    const auto folded_bitmap = [&](auto* bitmap) {
        if (!bitmap) return false;
        using B = std::remove_pointer_t<decltype(bitmap)>;
        using T = std::remove_pointer_t<decltype(bitmap->get_raster().data())>;
        return folded(T(), _sample_rows_target<T>(*bitmap, width, channels),
                      [](float v) { return B::write_sample(v); });
    };
    if (folded_bitmap(dynamic_cast<_bitmap_image_common<unsigned char>*>(&dest))) return;
    if (folded_bitmap(dynamic_cast<_bitmap_image_common<unsigned short>*>(&dest))) return;
    const std::size_t all = t.elements().size();
    const std::shared_ptr<const std::vector<float>> no_table;
    if (auto* bitmap = dynamic_cast<_bitmap_image_common<float>*>(&dest))
        if (one_pass(all, _sample_rows_target<float>(*bitmap, width, channels), no_table)) return;
    if (auto* rows = dynamic_cast<image::_bitmap_image_sample_rows*>(&dest)) {
        const auto encode = [rows](auto sample) {
            return [rows](float v) { return decltype(sample)(rows->encode_sample(v)); };
        };
        if (rows->sample_bits() == 8 &&
            folded((unsigned char)0, _sample_rows_target<unsigned char>(*rows), encode((unsigned char)0)))
            return;
        if (rows->sample_bits() == 16 &&
            folded((unsigned short)0, _sample_rows_target<unsigned short>(*rows), encode((unsigned short)0)))
            return;
        if (rows->sample_bits() == 32 && one_pass(all, _sample_rows_target<float>(*rows), no_table)) return;
    }
    using C = _cmss_converter<_input_vav_adapter, _output_bitmap_adapter>;
    run(C(in, _output_bitmap_adapter({&dest}, width, channels), t, width));
}

bool has_tag(const image::_meta_collection& meta, const std::string& name) {
    return meta.find(name) != meta.end();
}

// The mean of plane b as the mean of its row means, in single precision.
float mean_b(const _internal_image& img) {
    const int w = img.get_meta().get_width();
    const int h = img.get_meta().get_height();
    if (h < 1) return 0.0f;
    std::vector<float> row_means(std::size_t(h), 0.0f);
    threads::parallel_for_rows(g_task_controller_dummy, h, [&img, &row_means, w](int y) {
        if (w < 1) return;
        const float* b = img.channelb().row_begin(y);
        float sum = 0.0f;
        for (int x = 0; x < w; ++x) sum += b[x];
        row_means[std::size_t(y)] = sum / float(w);
    });
    float sum = 0.0f;
    for (float m : row_means) sum += m;
    return sum / float(h);
}

void put_B0(_internal_image& img, float B0) {
    img.get_image_meta().put_tag(image::get_meta_B0(),
                                 image::_meta_tag_write_float::create_tag(B0));
}

}  // namespace

struct _converter::_impl {
    std::unique_ptr<_colorspace> m_from;
    std::unique_ptr<_colorspace> m_to;
    _rendering_intent m_intent;
    bool m_allow_rgb_rendering;
    std::unique_ptr<_transformation> m_transformation;

    _impl(const _colorspace& from, const _colorspace& to, _rendering_intent intent, bool allow)
        : m_from(from.clone()), m_to(to.clone()), m_intent(intent), m_allow_rgb_rendering(allow) {
        VOV_ASSERT(m_from.get() != 0);
        VOV_ASSERT(m_to.get() != 0);
        VOV_ASSERT(m_from->get_state() != _colorspace::STATE_UNKNOWN);
        VOV_ASSERT(m_to->get_state() != _colorspace::STATE_UNKNOWN);
        // A Vav side stands for the other side's space in its DEF state.
        if (is_vav_device(*m_from)) {
            m_from.reset(m_to->clone());
            m_from->set_state(_colorspace::STATE_DEF);
        }
        if (is_vav_device(*m_to)) {
            m_to.reset(m_from->clone());
            m_to->set_state(_colorspace::STATE_DEF);
        }
        m_transformation =
            std::make_unique<_transformation>(m_intent, *m_from, *m_to, m_allow_rgb_rendering);
    }

    const _colorspace& get_from() const { return *m_from; }
    const _colorspace& get_to() const { return *m_to; }

    static bool is_vav_device(const _colorspace& cs) {
        return cs.get_dataspace() == _colorspace::SPACE_VAV &&
               cs.get_state() == _colorspace::STATE_DEVICE;
    }
};

_converter::_converter(const _colorspace& from, const _colorspace& to, _rendering_intent intent,
                       bool allow_rgb_rendering)
    : m_impl(std::make_unique<_impl>(from, to, intent, allow_rgb_rendering)) {}

_converter::~_converter() = default;

const _colorspace& _converter::get_from() const { return *m_impl->m_from; }
const _colorspace& _converter::get_to() const { return *m_impl->m_to; }
const _transformation& _converter::get_transformation() const { return *m_impl->m_transformation; }

_internal_image* _converter::convert_to_internal(_generic_image* src, _task_controller& ctl) const {
    return convert_to_internal(src, ctl, 0, _band_fill());
}

_internal_image* _converter::convert_to_internal(_generic_image* src, _task_controller& ctl,
                                                 int band_rows, const _band_fill& fill) const {
    VOV_ASSERT(0 != src);
    std::unique_ptr<_generic_image> owned(src);
    benchmark::benchmark_annotated scope(std::clog, "CMSS, convert to internal");
    utils::logger::log("cmss convert_to_internal", *owned);

    if (owned->get_type() == image::IMGTYPE_INTERNAL) {
        auto* _dest = dynamic_cast<_internal_image*>(owned.get());
        VOV_ASSERT(_dest != 0);
        return static_cast<_internal_image*>(owned.release());
    }
    const auto* in = dynamic_cast<const _bitmap_image_source*>(owned.get());
    if (!in) refuse_image(__LINE__);
    const bool hdr = in->is_hdr();

    const auto& meta = owned->get_meta();
    if (!g_plugin_build) {
        VOV_ASSERT(meta.get_colorspace().datacount() == m_impl->get_from().datacount());
    }
    const int w = meta.get_width();
    const int h = meta.get_height();

    auto* new_meta = new _internal_image_meta(w, h, -1.0f);
    std::unique_ptr<_internal_image> img;
    {
        std::unique_ptr<_internal_image_meta> owned_meta(new_meta);
        image::_generic_image_meta::copy_meta(meta, *new_meta);
        new_meta->get_format_blocks()[G_EXTERNAL_COLORSPACE_BLOCK] = m_impl->m_from->to_meta();
        // Every sample is written below: the planes start unset. The
        // image's memory is had before it takes the metadata over.
        img.reset(new _internal_image(owned_meta.release(), _internal_image::_unset{}));
    }

    {
        image::_internal_image_DEF_row_recipient recipient(*img, _internal_image::_unset{});
        _task_controller_scaled rows(ctl, 0.0f, 0.8f);
        const int channels = m_impl->m_from->datacount();
        const _output_def_adapter out({&recipient}, w, 3);
        if (!fill) {
            convert_bitmap_rows(rows, *in, w, h, 0, h, channels, *m_impl->m_transformation, out);
        } else {
            // Each band fills while the pool converts the one before.
            const auto convert = [&](int first, int count) {
                _task_controller_scaled band(rows, float(first) / float(h),
                                             float(first + count) / float(h));
                convert_bitmap_rows(band, *in, w, h, first, count, channels,
                                    *m_impl->m_transformation, out);
            };
            utils::pipeline_bands(h, band_rows, utils::_band_side::FIRST_ON_CALLER, fill, convert);
        }

        _task_controller_scaled b0(ctl, 0.8f, 1.0f);
        const std::string& b0_name = image::get_meta_B0();
        float given = -1.0f;
        if (has_tag(meta, b0_name)) given = image::_meta_tag_read_float::get(meta.get_tag(b0_name));
        // A stored B0 that is no usable brightness is chosen afresh.
        if (std::isfinite(given) && given > 0.0f)
            recipient.set_B0(given, b0);
        else
            recipient.initialize_B0(b0);
    }

    // The plug-in's build ends with the B0 chosen above, HDR sources too.
    if (hdr && !g_plugin_build) {
        const float B0 = img->get_B0();
        const float mean_B = color::_b2B(B0)(mean_b(*img));
        const float rescaled = B0 * (kHdrMeanBrightness / mean_B);
        // All black (mean 0) or overflowing: keep the B0 chosen above.
        if (std::isfinite(rescaled) && rescaled > 0.0f) put_B0(*img, rescaled);
    }
    return img.release();
}

void _converter::convert_from_internal(const _generic_image& src, _generic_image& dest,
                                       _task_controller& ctl) const {
    benchmark::benchmark_annotated scope(std::clog, "CMSS, convert from internal");
    const auto* in = dynamic_cast<const _internal_image*>(&src);
    VOV_ASSERT(in != 0);
    utils::logger::log("cmss convert_from_internal", src);

    if (dest.get_type() != image::IMGTYPE_INTERNAL) {
        row_renderer(src, dest).render(0, src.get_meta().get_height(), ctl);
        return;
    }

    const auto* _pin = in;
    auto* _pout = dynamic_cast<_internal_image*>(&dest);
    VOV_ASSERT(_pin != 0);
    VOV_ASSERT(_pout != 0);
    const auto* _in_meta = &_pin->get_meta();
    const auto* _out_meta = &_pout->get_meta();
    VOV_ASSERT(_out_meta->get_width() == _in_meta->get_width());
    VOV_ASSERT(_out_meta->get_height() == _in_meta->get_height());
    image::_generic_image_meta::copy_meta(_pin->get_meta(), _pout->get_meta());
    const std::size_t n = std::size_t(_in_meta->get_width()) * std::size_t(_in_meta->get_height());
    std::memmove(_pout->channelb().data(), _pin->channelb().data(), n * sizeof(float));
    std::memmove(_pout->channele().data(), _pin->channele().data(), n * sizeof(float));
    std::memmove(_pout->channelf().data(), _pin->channelf().data(), n * sizeof(float));
    ctl.report_progress(1.0f);
}

namespace {

// The source and destination of a rendering into a bitmap with `channels`
// samples a pixel, checked before any row is written.
struct _render_pair {
    const _internal_image* in;
    _bitmap_image_dest* out;
};
_render_pair checked_render_pair(const _generic_image& src, _generic_image& dest, int channels) {
    const auto* in = dynamic_cast<const _internal_image*>(&src);
    VOV_ASSERT(in != 0);
    VOV_ASSERT(dest.get_type() != image::IMGTYPE_INTERNAL);
    VOV_ASSERT(dest.get_meta().get_colorspace().datacount() == channels);
    auto* out = dynamic_cast<_bitmap_image_dest*>(&dest);
    VOV_ASSERT(out != 0);
    // Rows of another width would land in the wrong places: refuse a
    // destination of another size before any row is written.
    const auto* _in_meta = &src.get_meta();
    const auto* _out_meta = &dest.get_meta();
    VOV_ASSERT(_out_meta->get_width() == _in_meta->get_width());
    VOV_ASSERT(_out_meta->get_height() == _in_meta->get_height());
    return {in, out};
}

}  // namespace

_row_renderer _converter::row_renderer(const _generic_image& src, _generic_image& dest) const {
    const _render_pair pair = checked_render_pair(src, dest, m_impl->get_to().datacount());
    // The row functor points at the decoder, which lives as long as the
    // renderer's copies of it.
    const auto vav2def =
        std::make_shared<const color::_colorconverter>(color::G_CCS_vav, color::G_CCS_DEF);
    std::function<void(int, int)> rows;
    // Each thread keeps its own copy of the row functor with its line
    // buffers, however many pieces it renders.
    const auto keep = [&rows, &vav2def](const auto& row) {
        const _thread_rows<std::decay_t<decltype(row)>> lines(row, 0);
        rows = [lines, vav2def](int first, int count) {
            for (int y = first; y < first + count; ++y) lines(y);
        };
    };
    convert_rows_to_bitmap(_input_vav_adapter(*pair.in, *vav2def), *pair.out,
                           src.get_meta().get_width(), m_impl->m_to->datacount(),
                           *m_impl->m_transformation, keep);
    return _row_renderer(std::move(rows), src.get_meta().get_height());
}

void _row_renderer::render(int first, int rows) const {
    VOV_ASSERT(first >= 0 && rows >= 0 && rows <= m_height - first);
    m_rows(first, rows);
}

void _row_renderer::render(int first, int rows, _task_controller& ctl) const {
    VOV_ASSERT(first >= 0 && rows >= 0 && rows <= m_height - first);
    const float h = float(m_height);
    _task_controller_scaled part(ctl, float(first) / h, float(first + rows) / h);
    run_rows(part, rows, [this, first](int y) { m_rows(first + y, 1); });
}

_bitmap_image_common<float>* _converter::bitmap_to_bitmap(const _generic_image& src,
                                                          _task_controller& ctl) const {
    utils::logger::log("cmss bitmap->bitmap", src);
    VOV_ASSERT(src.get_type() == IMGTYPE_BITMAP);
    // The expression is also the assertion's text.
    // clang-format off
    VOV_ASSERT(dynamic_cast< const _bitmap_image_source* >( &src ) != 0);
    // clang-format on
    if (!g_plugin_build) {
        VOV_ASSERT(src.get_meta().get_colorspace().datacount() == m_impl->get_from().datacount());
    }
    const auto& in = dynamic_cast<const _bitmap_image_source&>(src);
    const int w = src.get_meta().get_width();
    const int h = src.get_meta().get_height();

    auto* meta = new _bitmap_image_meta(w, h, m_impl->m_to->clone());
    std::unique_ptr<_bitmap_image_common<float>> out;
    {
        std::unique_ptr<_bitmap_image_meta> owned(meta);
        image::_generic_image_meta::copy_meta(src.get_meta(), *meta);
        out.reset(new _bitmap_image_common<float>(owned.release()));
    }
    convert_bitmap_rows(ctl, in, w, h, 0, h, m_impl->m_from->datacount(),
                        *m_impl->m_transformation,
                        _output_bitmap_adapter({out.get()}, w, m_impl->m_to->datacount()));
    return out.release();
}

// The facade.

namespace {

// A copy of a bitmap's colour space, an unknown state read as the device's.
std::unique_ptr<_colorspace> device_clone(const _generic_image& img) {
    std::unique_ptr<_colorspace> cs(img.get_meta().get_colorspace().clone());
    if (cs->get_state() == _colorspace::STATE_UNKNOWN) cs->set_state(_colorspace::STATE_DEVICE);
    return cs;
}

}  // namespace

_internal_image* _cmss::convert_to_internal(_generic_image* src_in, _task_controller& ctl,
                                            _rendering_intent intent) const {
    return convert_to_internal(src_in, ctl, intent, 0, _band_fill());
}

_internal_image* _cmss::convert_to_internal(_generic_image* src_in, _task_controller& ctl,
                                            _rendering_intent intent, int band_rows,
                                            const _band_fill& fill) const {
    if (src_in && src_in->get_type() == image::IMGTYPE_INTERNAL) {
        if (auto* internal = dynamic_cast<_internal_image*>(src_in)) {
            ctl.report_progress(1.0f);
            return internal;
        }
    }
    std::unique_ptr<_generic_image> src(src_in);
    if (!src || src->get_type() != image::IMGTYPE_BITMAP ||
        !dynamic_cast<const _bitmap_image_source*>(src.get()))
        refuse_image(__LINE__);
    const std::unique_ptr<_colorspace> from = device_clone(*src);
    const std::unique_ptr<_colorspace> vav(color::_colorspace_Vav::create());
    const _converter converter(*from, *vav, intent, true);
    return converter.convert_to_internal(src.release(), ctl, band_rows, fill);
}

_internal_image* _cmss::convert_to_internal(_generic_image* src, _rendering_intent intent) const {
    return convert_to_internal(src, g_task_controller_dummy, intent);
}

void _cmss::convert_from_internal(const _generic_image& src, _generic_image& dest,
                                  _task_controller& ctl, _rendering_intent intent) const {
    const std::unique_ptr<_colorspace> vav(color::_colorspace_Vav::create());
    VOV_ASSERT(src.get_type() == vov::image::IMGTYPE_INTERNAL);
    if (dest.get_type() == image::IMGTYPE_INTERNAL && dynamic_cast<_internal_image*>(&dest)) {
        const _converter converter(*vav, *vav, intent, true);
        converter.convert_from_internal(src, dest, ctl);
        return;
    }
    if (dest.get_type() != image::IMGTYPE_BITMAP || !dynamic_cast<_bitmap_image_dest*>(&dest))
        refuse_image(__LINE__);
    auto& meta = dynamic_cast<_bitmap_image_meta&>(dest.get_meta());
    converter_from_internal(meta.get_colorspace(), intent)->convert_from_internal(src, dest, ctl);
}

std::unique_ptr<_converter> _cmss::converter_from_internal(_colorspace& space,
                                                           _rendering_intent intent) const {
    if (space.get_state() == _colorspace::STATE_UNKNOWN) space.set_state(_colorspace::STATE_DEVICE);
    const std::unique_ptr<_colorspace> vav(color::_colorspace_Vav::create());
    return std::make_unique<_converter>(*vav, space, intent, true);
}

void _cmss::convert_from_internal(const _generic_image& src, _generic_image& dest,
                                  _rendering_intent intent) const {
    convert_from_internal(src, dest, g_task_controller_dummy, intent);
}

_bitmap_image_common<float>* _cmss::bitmap_to_bitmap(const _generic_image& src,
                                                     const _colorspace::_state& state,
                                                     _task_controller& ctl,
                                                     _rendering_intent intent) const {
    if (src.get_type() != image::IMGTYPE_BITMAP ||
        !dynamic_cast<const _bitmap_image_source*>(&src)) {
        ctl.report_progress(1.0f);
        refuse_image(__LINE__);
    }
    const auto& meta = dynamic_cast<const _bitmap_image_meta&>(src.get_meta());
    std::unique_ptr<_colorspace> from(meta.get_colorspace().clone());
    if (from->get_state() == _colorspace::STATE_UNKNOWN) from->set_state(_colorspace::STATE_DEVICE);
    std::unique_ptr<_colorspace> to(from->clone());
    to->set_state(state);
    const _converter converter(*from, *to, intent, true);
    return converter.bitmap_to_bitmap(src, ctl);
}

_bitmap_image_common<float>* _cmss::bitmap_to_bitmap(const _generic_image& src,
                                                     const _colorspace::_state& state,
                                                     _rendering_intent intent) const {
    return bitmap_to_bitmap(src, state, g_task_controller_dummy, intent);
}

}  // namespace vov::cmss
