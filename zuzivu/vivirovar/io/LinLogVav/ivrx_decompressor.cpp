/*
 * Rebuilds an image from legacy iVav data held in the decompressor's metalayer, background block
 * and tiles. decompress first checks the tile sizes against wavelet2d_scheme, then reads the
 * miniature's 8-byte big-endian records into the front of three integer planes. It then
 * Huffman-decodes the tiles in parallel into the slots that follow, each tile placed after the
 * ones before it. shuffle2d_unpack moves those values to their tile places and wavelet2d_unpack
 * inverts the decomposition. Only after that are the integers scaled into the image's b, e and f
 * planes, so read failures are raised before those planes are written.
 */
#include "vivirovar/io/LinLogVav/ivrx_decompressor.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>

#include "vivirovar/color.h"
#include "vivirovar/io/LinLogVav/Huffman/codelength.h"
#include "vivirovar/io/LinLogVav/Huffman/decoder.h"
#include "vivirovar/io/LinLogVav/llv64/wavelet2d.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/utils/byte_cursor.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::iVav {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/LinLogVav/ivrx_decompressor";

// Raises a runtime error tagged with this file's source name and the caller's line, so each read
// failure carries the same "File read error" text with its own reason.
[[noreturn]] void read_error(int line, const char* why) {
    brxthrowif_impl<_brxerror_runtime>(kSource, line, "File read error", why);
}

// Used both directly and as the byte cursor's failure callback, so an undersized miniature block
// and a read past its end give the same error.
[[noreturn]] void miniature_short() {
    read_error(__LINE__, "Miniature data did not match its size");
}

// Decodes n values of one plane (none read for a single-symbol code).
template <class T>
void decode_plane(_bitistream& in, const decoder<T>& dec, const codelength<T>& set, T* out,
                  std::int64_t n, const char* long_text) {
    // With only one symbol every value is known, so the plane is filled and no bits are read; the
    // next plane's decoding starts at the same bit position.
    if (set.min() == set.max()) {
        std::fill(out, out + n, set.min());
        return;
    }
    const int max_codelen = set.max_codelength();
    // Called by the decoder on a bad code: a zero code length raises its own assertion text, any
    // other failure the caller's text.
    const auto fail = [long_text](typename decoder<T>::failure kind) {
        if (kind == decoder<T>::failure::zero_code_length)
            brxthrowif_impl<_brxerror_logic>(kSource, __LINE__, "Assertion '_clen != 0'");
        brxthrowif_impl<_brxerror_logic>(kSource, __LINE__, long_text);
    };
    for (std::int64_t i = 0; i < n; ++i) {
        out[i] = dec.decode(in, max_codelen, fail);
        // The overrun is checked only every 4096 values (i & 0xFFF == 0) to keep the loop cheap; a
        // stream that ran out mid-block is still caught by the check after the loop.
        if ((i & 0xFFF) == 0 && in.overrun()) read_error(__LINE__, "Tile data ended before its last code");
    }
    if (in.overrun()) read_error(__LINE__, "Tile data ended before its last code");
}

}  // namespace

void _ivrx_decompressor::decompress(image::_internal_image* image, _task_controller& ctl) const {
    VOV_ASSERT(image != nullptr);
    const int width = m_metalayer.width, height = m_metalayer.height;
    // clang-format off: the expressions are the assertions' texts.
    VOV_ASSERT(( width > 0 ) && ( height > 0 ));
    VOV_ASSERT(image->get_width() == width && image->get_height() == height);

    // The tiles must follow the decomposition, coarsest first.
    std::deque<tile> _tiles_info = wavelet2d_scheme(width, height);
    // The scheme's back is the miniature; each later pop yields the next finer tile, which must
    // match m_tiles in the same order, coarsest first.
    tile _cur_tile = _tiles_info.back();
    _tiles_info.pop_back();
    VOV_ASSERT(m_background.i32MiniatureWidth == _cur_tile.width);
    VOV_ASSERT(m_background.i32MiniatureHeight == _cur_tile.height);
    for (const iVav_tile& t : m_tiles) {
        VOV_ASSERT(! _tiles_info.empty());
        _cur_tile = _tiles_info.back();
        _tiles_info.pop_back();
        VOV_ASSERT(t.width == _cur_tile.width);
        VOV_ASSERT(t.height == _cur_tile.height);
    }
    // Leftover scheme entries mean the decomposition has splits with no tile.
    VOV_ASSERT(_tiles_info.empty());
    // clang-format on

    const std::int64_t n = std::int64_t(width) * height;
    const std::int64_t mini =
        std::int64_t(m_background.i32MiniatureWidth) * m_background.i32MiniatureHeight;
    // Each miniature pixel takes 8 bytes (int32 B, int16 e, int16 f), so a 13 x 15 miniature needs
    // at least 1560 bytes; comparing unsigned in 64 bits makes a negative product fail too.
    if (std::uint64_t(m_background.miniature.size()) < std::uint64_t(mini) * 8) miniature_short();

    // Full-size integer planes: the miniature fills the first mini entries and the tiles the rest,
    // in decoding order, until shuffle2d_unpack places them.
    utils::_autobuf<std::int32_t> B(n);
    utils::_autobuf<std::int16_t> e(n), f(n);
    {
        utils::_byte_cursor in(utils::as_bytes(m_background.miniature), utils::_byte_order::big,
                               miniature_short);
        for (std::int64_t i = 0; i < mini; ++i) {
            B.data()[i] = in.i32();
            e.data()[i] = in.i16();
            f.data()[i] = in.i16();
        }
    }
    // With no tiles the scheme is the miniature alone, whose size equals the image's, so the
    // planes are already row by row in place and need no shuffle or inverse wavelet.
    if (!m_tiles.empty()) {
        codelength<int> codelenB;
        read_codelength(utils::as_bytes(m_background.codelengthsB), codelenB, std::uint64_t(n));
        codelength<short> codelenC;
        read_codelength(utils::as_bytes(m_background.codelengthsC), codelenC, 2 * std::uint64_t(n));
        const decoder<int> decB(codelenB);
        const decoder<short> decC(codelenC);

        // Each tile's values follow those of the tiles before it.
        std::vector<std::int64_t> offset(m_tiles.size());
        // Offsets are prefix sums of tile areas starting after the miniature; for a 100 x 30 image
        // the miniature takes 195 values, and the tiles 12 x 15, 25 x 15, 50 x 15 and 50 x 30
        // start at 195, 375, 750 and 1500, ending at 3000.
        std::int64_t at = mini;
        for (std::size_t k = 0; k < m_tiles.size(); ++k) {
            offset[k] = at;
            at += std::int64_t(m_tiles[k].width) * m_tiles[k].height;
        }
        // Each tile's exception is kept in its own slot and the lowest-index one is rethrown after
        // the loop, so the reported error does not depend on thread scheduling.
        std::vector<std::exception_ptr> errors(m_tiles.size());
        threads::parallel_for_rows(g_task_controller_dummy, int(m_tiles.size()), [&](int k) {
            try {
                const iVav_tile& t = m_tiles[std::size_t(k)];
                const std::int64_t count = std::int64_t(t.width) * t.height;
                const std::int64_t o = offset[std::size_t(k)];
                // A tile's three planes share one bit stream: B, then e, then f, each starting
                // where the previous one ended.
                _bitistream in(utils::as_bytes(t.data));
                decode_plane(in, decB, codelenB, B.data() + o, count,
                             "Assertion '_clen <= static_cast<unsigned>(_codelenB.max_codelength())'");
                decode_plane<short>(in, decC, codelenC, e.data() + o, count,
                             "Assertion '_clen <= static_cast<unsigned>(_codelenC.max_codelength())'");
                decode_plane<short>(in, decC, codelenC, f.data() + o, count,
                             "Assertion '_clen <= static_cast<unsigned>(_codelenC.max_codelength())'");
            } catch (...) {
                errors[std::size_t(k)] = std::current_exception();
            }
        });
        for (const auto& error : errors)
            if (error) std::rethrow_exception(error);

        // Shuffling must come first, since the inverse wavelet expects every tile at its place in
        // the plane.
        shuffle2d_unpack(B.data(), width, height);
        shuffle2d_unpack<short>(e.data(), width, height);
        shuffle2d_unpack<short>(f.data(), width, height);
        wavelet2d_unpack(B.data(), width, height);
        wavelet2d_unpack<short>(e.data(), width, height);
        wavelet2d_unpack<short>(f.data(), width, height);
    }

    // The integers to the image's planes.
    const float m_K = m_background.K, m_C = m_background.C, m_Blin = m_background.Blin;
    image->get_image_meta().put_tag(image::get_meta_B0(),
                                    image::_meta_tag_write_float::create_tag(m_Blin));
    // clang-format off: the expressions are the assertions' texts.
    VOV_ASSERT(( m_K > 0.f ) && ( m_Blin > 0. ));
    VOV_ASSERT(m_C > 0.f);
    // clang-format on
    const float rK = 1.0f / m_K, rC = 1.0f / m_C;
    // Factors so small (or a brightness so large) that the values cannot be
    // represented would fill the image with infinities and NaNs.
    if (!std::isfinite(rK) || !std::isfinite(rC) || !std::isfinite(m_Blin) ||
        !std::isfinite(m_K) || !std::isfinite(m_C))
        read_error(__LINE__, "Scale factors out of range");
    const float max_ef = color::get_max_ef();
    float* b = image->channelb().data();
    float* pe = image->channele().data();
    float* pf = image->channelf().data();
    // Chroma integers are divided by C and clamped to plus or minus max_ef; with C = 100 the value
    // 50 gives 0.5.
    const auto chroma = [rC, max_ef](std::int16_t v) {
        const float x = float(v) * rC;
        return x > max_ef ? max_ef : x < -max_ef ? -max_ef : x;
    };
    // Rows are independent, so any split over threads writes the same values.
    threads::parallel_for_rows(g_task_controller_dummy, height, [&](int y) {
        const std::int64_t start = std::int64_t(y) * width;
        for (std::int64_t i = start; i < start + width; ++i) {
            // Negative brightness integers become 0; with K = 30, B = 60 gives b = 2.
            b[i] = B.data()[i] < 0 ? 0.0f : float(B.data()[i]) * rK;
            pe[i] = chroma(e.data()[i]);
            pf[i] = chroma(f.data()[i]);
        }
    });
    // Brightness beyond what the image can hold is clamped, as the sVav
    // decoder does.
    if (!image->is_valid()) image->fix();
    // Progress is reported once, at the end, since the parallel loops above run on the dummy
    // controller.
    ctl.report_progress(1.0f);
}

}  // namespace vov::iVav
