#include "vivirovar/io/LinLogVav/svrx_decompressor.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "vivirovar/io/LinLogVav/Huffman/codelength.h"
#include "vivirovar/io/LinLogVav/Huffman/decoder.h"
#include "vivirovar/io/LinLogVav/svrx_helper.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/utils/byte_cursor.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::iVav {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/LinLogVav/svrx_decompressor";
constexpr const char* kReadError = "File read error";

[[noreturn]] void read_error(int line, const char* why) {
    brxthrowif_impl<_brxerror_runtime>(kSource, line, kReadError, why);
}

constexpr const char* kTileDataShort = "Tile data ended before its last code";

[[noreturn]] void miniature_data_short() {
    read_error(__LINE__, "Miniature data did not match its size");
}

// Where the decode step's failures are reported, per plane.
struct _plane_sites {
    int zero_line;
    int long_line;
    const char* long_text;
};
constexpr _plane_sites kBrightnessSites = {
    191, 198, "Assertion 'code_len <= static_cast< uint32_t >( codelenB.max_codelength() )'"};
constexpr _plane_sites kESites = {
    228, 235, "Assertion 'code_len <= static_cast< uint32_t >( codelenC.max_codelength() )'"};
constexpr _plane_sites kFSites = {
    265, 272, "Assertion 'code_len <= static_cast< uint32_t >( codelenC.max_codelength() )'"};

// Decodes one plane of width x height values from the bit stream.
template <class T>
void decode_plane(_bitistream& in, const decoder<T>& dec, const codelength<T>& set, T* out,
                  int width, int height, const _plane_sites& sites) {
    const std::int64_t n = std::int64_t(width) * height;
    if (set.min() == set.max()) {
        // The empty code: the encoder still wrote max(1, L) bits a value.
        const int L = set.lengths().begin()->second;
        in.skip_bits(std::uint64_t(n) * std::uint64_t(std::max(1, L)));
        if (in.overrun()) read_error(__LINE__, kTileDataShort);
        std::fill(out, out + n, set.min());
        return;
    }
    const int max_codelen = set.max_codelength();
    const auto fail = [&sites](typename decoder<T>::failure kind) {
        if (kind == decoder<T>::failure::zero_code_length)
            brxthrowif_impl<_brxerror_logic>(kSource, sites.zero_line, "Assertion 'code_len != 0'");
        brxthrowif_impl<_brxerror_logic>(kSource, sites.long_line, sites.long_text);
    };
    for (int y = 0; y < height; ++y) {
        T* row = out + std::ptrdiff_t(y) * width;
        dec.decode_run(in, row, width, max_codelen, fail);
        if (in.overrun()) read_error(__LINE__, kTileDataShort);
    }
}

// The brightness, e and f planes of one tile's bit stream.
void decode_tile(const iVav_tile& tile, const decoder<int>& decB, const codelength<int>& setB,
                 const decoder<short>& decC, const codelength<short>& setC,
                 _quant_image_t& level) {
    _bitistream in(utils::as_bytes(tile.data));
    decode_plane(in, decB, setB, level.B(), tile.width, tile.height, kBrightnessSites);
    decode_plane<short>(in, decC, setC, level.e(), tile.width, tile.height, kESites);
    decode_plane<short>(in, decC, setC, level.f(), tile.width, tile.height, kFSites);
}

// The column pass of level's prediction from the coarser level's values,
// held in the first samples of out's planes.
_prediction_columns upsize_columns(const _quant_image_t& level, const _vav_image_t& out,
                                   _task_controller& ctl) {
    return _prediction_columns(out, level.get_width(), level.get_height(), ctl);
}

}  // namespace

void _svrx_decompressor::decompress(image::_internal_image* image, _task_controller& ctl) const {
    VOV_ASSERT(image != nullptr);
    const int width = m_metalayer.width;
    const int height = m_metalayer.height;
    const float precision = m_metalayer.precision;
    const std::size_t depth = std::size_t(get_depth(width, height));
    VOV_ASSERT_AT(28, depth == m_tiles.size());
    verify_data();
    VOV_ASSERT(image->get_width() == width && image->get_height() == height);
    prepare_B0(*image);

    std::vector<_quant_image_t> levels(depth + 1);
    _svrx_scheme(levels, width, height);
    decode_mini(levels[0]);
    std::vector<float> q;
    calculate_quant(precision, depth, q);
    _vav_image_t out(width, height, image->channelb().data(), image->channele().data(),
                     image->channelf().data());
    reconstruct_mini(levels[0], out, q[0]);
    if (depth > 0) decode_levels(levels, q, out, ctl);
    ctl.report_progress(1.0f);
    if (!image->is_valid()) image->fix();
}

void _svrx_decompressor::prepare_B0(image::_internal_image& image) const {
    float B0 = 0.0f;
    try {
        B0 = image.get_B0();
    } catch (const _brxerror_runtime&) {
        // No usable tag: the file's own brightness stands in below.
    }
    if (B0 > 0.0f && std::isfinite(B0)) return;
    const float Blin = m_background.Blin;
    if (!(Blin > 0.0f && std::isfinite(Blin)))
        read_error(__LINE__, "The image has no valid reference brightness");
    image.get_image_meta().put_tag(image::get_meta_B0(),
                                   image::_meta_tag_write_float::create_tag(Blin));
}

void _svrx_decompressor::verify_data() const {
    int w = m_metalayer.width, h = m_metalayer.height;
    for (auto tile = m_tiles.rbegin(); tile != m_tiles.rend(); ++tile) {
        if (tile->width != w || tile->height != h)
            read_error(92, "Tile sizes did not match prediction");
        // Every value takes at least one bit.
        if (std::uint64_t(tile->data.size()) * 8 < 3 * std::uint64_t(w) * std::uint64_t(h))
            read_error(__LINE__, kTileDataShort);
        w = (w + 2) / 3;
        h = (h + 2) / 3;
    }
    if (m_background.i32MiniatureWidth != w || m_background.i32MiniatureHeight != h)
        read_error(105, "Miniature sizes did not match prediction");
    if (std::uint64_t(m_background.miniature.size()) != 8 * std::uint64_t(w) * std::uint64_t(h))
        miniature_data_short();
}

void _svrx_decompressor::decode_mini(_quant_image_t& mini) const {
    utils::_byte_cursor in(utils::as_bytes(m_background.miniature), utils::_byte_order::little,
                           miniature_data_short);
    const std::int64_t n = mini.pixel_count();
    in.require(std::uint64_t(n) * 8);
    for (std::int64_t i = 0; i < n; ++i) {
        mini.B()[i] = in.i32();
        mini.e()[i] = in.i16();
        mini.f()[i] = in.i16();
    }
}

void _svrx_decompressor::decode_levels(std::vector<_quant_image_t>& levels,
                                       const std::vector<float>& q, _vav_image_t& out,
                                       _task_controller& ctl) const {
    const std::size_t depth = m_tiles.size();
    // No code can have more symbols than the values it codes.
    std::uint64_t samples = 0;
    for (const auto& tile : m_tiles) samples += std::uint64_t(tile.width) * std::uint64_t(tile.height);
    codelength<int> codelenB;
    read_codelength(utils::as_bytes(m_background.codelengthsB), codelenB, samples);
    codelength<short> codelenC;
    read_codelength(utils::as_bytes(m_background.codelengthsC), codelenC, 2 * samples);
    const decoder<int> decB(codelenB);
    const decoder<short> decC(codelenC);

    // Each error is kept with its tile, and the first failing tile's error is
    // the one reported, whatever the thread count; the rebuilding's own
    // errors come after them.
    std::vector<std::exception_ptr> errors(depth);
    std::exception_ptr rebuild_error;
    const auto decode = [&](std::size_t k) {
        try {
            decode_tile(m_tiles[k], decB, codelenB, decC, codelenC, levels[k + 1]);
        } catch (...) {
            errors[k] = std::current_exception();
        }
    };
    // Whether a coarser tile failed (the full-size one's slot belongs to its
    // task until the wait).
    const auto coarser_failed = [&errors] {
        return std::any_of(errors.begin(), errors.end() - 1, [](const auto& e) { return bool(e); });
    };

    // The full-size level's bit stream is most of the decoding and cannot be
    // split: one task decodes it while this thread and the rest of the pool
    // do everything that does not need it. This thread's loops take no part
    // in that task (isolate), so they finish as soon as their own rows do.
    const _quant_image_t& full = levels[depth];
    std::optional<_prediction_columns> full_columns;
    tbb::task_group full_decoding;
    full_decoding.run([&] { decode(depth - 1); });
    try {
        tbb::this_task_arena::isolate([&] {
            _task_controller_scaled decoding(ctl, 0.0f, 0.1f);
            threads::parallel_for_rows(decoding, int(depth) - 1, [&](int k) { decode(std::size_t(k)); });
            if (coarser_failed()) return;
            _task_controller_scaled coarser(ctl, 0.1f, 0.3f);
            for (std::size_t i = 1; i < depth; ++i) {
                _task_controller_scaled level_ctl(coarser, int(i - 1), int(depth - 1));
                _task_controller_scaled columns_ctl(level_ctl, 0.0f, 0.5f), rows_ctl(level_ctl, 0.5f, 1.0f);
                const _prediction_columns columns = upsize_columns(levels[i], out, columns_ctl);
                reconstruct_upsized(levels[i], columns, out, q[i], rows_ctl);
            }
            _task_controller_scaled columns_ctl(ctl, 0.3f, 0.5f);
            full_columns.emplace(upsize_columns(full, out, columns_ctl));
        });
    } catch (...) {
        rebuild_error = std::current_exception();
    }
    full_decoding.wait();
    for (const auto& error : errors)
        if (error) std::rethrow_exception(error);
    if (rebuild_error) std::rethrow_exception(rebuild_error);
    _task_controller_scaled rows_ctl(ctl, 0.5f, 1.0f);
    reconstruct_upsized(full, *full_columns, out, q[depth], rows_ctl);
}

}  // namespace vov::iVav
