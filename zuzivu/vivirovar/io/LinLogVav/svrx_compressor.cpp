/*
 * Encodes an image as Vav data. compress builds a pyramid of 3x-downsized copies, quantises the
 * levels to integers, and stores the first quantised level as the raw miniature block. The
 * remaining levels are Huffman-coded with one brightness code set and one chroma code set shared
 * by e and f. Both code sets come from value counts gathered in parallel over all coded levels,
 * and each level becomes one tile. A tile's bit stream is cut into pieces whose bit counts are
 * computed first, so every piece can then be written concurrently into one zeroed buffer at its
 * prefix-sum offset.
 */
#include "vivirovar/io/LinLogVav/svrx_compressor.h"

#include <tbb/enumerable_thread_specific.h>
#include <tbb/blocked_range.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "vivirovar/io/LinLogVav/Huffman/bitcode.h"
#include "vivirovar/io/LinLogVav/Huffman/bitostream.h"
#include "vivirovar/io/LinLogVav/Huffman/histogram.h"
#include "vivirovar/io/LinLogVav/svrx_helper.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::iVav {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/LinLogVav/svrx_compressor";

// The bits of one plane are written in pieces of about this many values.
constexpr std::int64_t kPieceValues = 1 << 16;

// The number of pieces of a plane of n values.
int piece_count(std::int64_t n) { return int(std::max<std::int64_t>(1, (n + kPieceValues - 1) / kPieceValues)); }

template <class T>
std::pair<std::int64_t, std::int64_t> piece_range(std::int64_t n, int pieces, int k) {
    // Splits n values near-evenly; n = 100000 gives 2 pieces, [0, 50000) and [50000, 100000).
    return {n * k / pieces, n * (k + 1) / pieces};
}

// Counts of the values of several planes over [lo, hi], summed over the
// pool's threads (addition: the same for any split).
template <class T>
histogram<T> count_values(const std::vector<std::pair<const T*, std::int64_t>>& planes, T lo, T hi,
                          _task_controller& ctl) {
    // One counter per value in [lo, hi]; every counted value is expected to lie in that range.
    const std::size_t size = std::size_t(std::int64_t(hi) - lo + 1);
    // Each thread counts into its own zeroed vector, so the loop needs no locks; the vectors are
    // summed afterwards.
    tbb::enumerable_thread_specific<std::vector<std::int32_t>> local(
        [size] { return std::vector<std::int32_t>(size, 0); });
    // Planes are cut into pieces of at most about 65536 values so large planes spread over the
    // threads.
    std::vector<std::pair<const T*, std::int64_t>> pieces;
    for (const auto& [values, n] : planes) {
        const int count = piece_count(n);
        for (int k = 0; k < count; ++k) {
            const auto [a, b] = piece_range<T>(n, count, k);
            pieces.emplace_back(values + a, b - a);
        }
    }
    threads::parallel_for_rows(ctl, int(pieces.size()), [&](int k) {
        std::vector<std::int32_t>& counts = local.local();
        const auto [values, n] = pieces[std::size_t(k)];
        for (std::int64_t i = 0; i < n; ++i) ++counts[std::size_t(std::int64_t(values[i]) - lo)];
    });
    std::vector<std::int32_t> total(size, 0);
    for (const auto& counts : local)
        for (std::size_t i = 0; i < size; ++i) total[i] += counts[i];
    return histogram<T>(lo, std::move(total));
}

// A code table indexed by value - min() of the set.
template <class T>
struct _code_table {
    explicit _code_table(const codelength<T>& lengths)
        : min(lengths.min()), single(lengths.min() == lengths.max()) {
        const bitcode<T> codes(lengths);
        const std::size_t size = std::size_t(std::int64_t(lengths.max()) - min + 1);
        code.assign(size, 0);
        length.assign(size, 0);
        for (const auto& entry : lengths.lengths()) {
            // Values whose length is negative get no code and keep zero in both tables.
            if (entry.second < 0) continue;
            const code_t c = codes.get_code(entry.first);
            const std::size_t i = std::size_t(std::int64_t(entry.first) - min);
            code[i] = std::uint32_t(c.code);
            length[i] = std::uint8_t(c.length);
            // A single symbol still takes one bit a value.
            if (single) single_bits = std::max(1, c.length);
        }
    }

    // The code of a value; a value without one is an assertion.
    std::size_t index(T value) const {
        const std::int64_t i = std::int64_t(value) - min;
        // Values outside [min, max], or without a code outside a one-symbol set, raise a logic
        // error.
        if (i < 0 || i >= std::int64_t(length.size()) ||
            (length[std::size_t(i)] == 0 && !single))
            brxthrowif_impl<_brxerror_logic>("zuzivu/vivirovar/io/LinLogVav/Huffman/bitcode", 93,
                                             "Assertion 'm_map.end() != iter'");
        return std::size_t(i);
    }

    T min;
    bool single;
    int single_bits = 0;
    std::vector<std::uint32_t> code;
    std::vector<std::uint8_t> length;
};

// One plane's values in pieces, for the pieces of a bit stream.
template <class T>
struct _plane_job {
    const T* values;
    std::int64_t n;
    const _code_table<T>* table;
};

// Bits of values[0, n) under the table.
template <class T>
std::uint64_t bit_count(const T* values, std::int64_t n, const _code_table<T>& table) {
    // A one-symbol set costs single_bits per value without reading the values; 1000 values at 1
    // bit give 1000 bits.
    if (table.single) return std::uint64_t(n) * std::uint64_t(table.single_bits);
    std::uint64_t bits = 0;
    for (std::int64_t i = 0; i < n; ++i) bits += table.length[table.index(values[i])];
    return bits;
}

template <class T>
void emit(_bitostream& out, const T* values, std::int64_t n, const _code_table<T>& table) {
    if (table.single) {
        // Only advances past single_bits per value, leaving the zeroed bits, so the length matches
        // bit_count.
        out.skip(std::uint64_t(n) * std::uint64_t(table.single_bits));
        return;
    }
    for (std::int64_t i = 0; i < n; ++i) {
        const std::size_t k = table.index(values[i]);
        out.put(table.code[k], table.length[k]);
    }
}

// The bit stream of one level: its brightness, e and f codes, counted and
// then written in pieces on the pool, each straight into its place.
std::string encode_level(const _quant_image_t& level, const _code_table<int>& tableB,
                         const _code_table<short>& tableC, _task_controller& ctl) {
    // Pieces are ordered plane by plane (B, then e, then f), the order the decoder reads a tile's
    // three planes.
    const std::int64_t n = level.pixel_count();
    struct _piece {
        int plane;
        std::int64_t begin, end;
    };
    std::vector<_piece> pieces;
    const int count = piece_count(n);
    for (int plane = 0; plane < 3; ++plane)
        for (int k = 0; k < count; ++k) {
            const auto [a, b] = piece_range<int>(n, count, k);
            pieces.push_back({plane, a, b});
        }
    const std::int32_t* B = level.B();
    const std::int16_t* planes[2] = {level.e(), level.f()};

    // Each piece's first bit, from the bit counts of all pieces before it.
    std::vector<std::uint64_t> start(pieces.size() + 1, 0);
    {
        _task_controller_scaled counting(ctl, 0.0f, 0.5f);
        std::vector<std::uint64_t> bits(pieces.size());
        threads::parallel_for_rows(counting, int(pieces.size()), [&](int k) {
            const _piece& p = pieces[std::size_t(k)];
            bits[std::size_t(k)] =
                p.plane == 0 ? bit_count(B + p.begin, p.end - p.begin, tableB)
                             : bit_count<short>(planes[p.plane - 1] + p.begin, p.end - p.begin,
                                                tableC);
        });
        // Prefix sum of bit counts: counts 10, 7 and 5 give starts 0, 10 and 17 and a total of 22.
        for (std::size_t k = 0; k < pieces.size(); ++k) start[k + 1] = start[k] + bits[k];
    }
    const std::uint64_t total_bits = start.back();
    start.pop_back();
    // The stream is allocated once for all pieces, so each writer starts at its own bit offset
    // without waiting for the others.
    std::string stream = _bitostream::zeroed_stream(total_bits);
    std::vector<std::uint32_t> first(pieces.size(), 0);
    _task_controller_scaled writing(ctl, 0.5f, 1.0f);
    threads::parallel_for_rows(writing, int(pieces.size()), [&](int k) {
        const _piece& p = pieces[std::size_t(k)];
        _bitostream out(stream.data(), start[std::size_t(k)]);
        if (p.plane == 0)
            emit(out, B + p.begin, p.end - p.begin, tableB);
        else
            emit<short>(out, planes[p.plane - 1] + p.begin, p.end - p.begin, tableC);
        // Each piece's finish result is kept and handed, with the start offsets, to merge_first
        // once all pieces are written.
        first[std::size_t(k)] = out.finish();
    });
    _bitostream::merge_first(stream, start, first);
    return stream;
}

void put_le(char*& out, std::uint32_t value, int bytes) {
    // Least significant byte first, advancing out; 0x01020304 with 4 bytes writes 04 03 02 01.
    for (int k = 0; k < bytes; ++k) *out++ = char((value >> (8 * k)) & 0xFF);
}

}  // namespace

void _svrx_compressor::compress(const image::_internal_image* pimage, float precision,
                                _task_controller& ctl) {
    VOV_ASSERT_AT(31, pimage != 0);
    // Invalid colours are refused before any level is built or any member changes.
    if (!pimage->is_valid())
        brxthrowif_impl<_brxerror_runtime>(
            kSource, 37, "Image could not be saved because some colors in the image are invalid");
    const int width = pimage->get_width(), height = pimage->get_height();
    const int depth = get_depth(width, height);

    // Level 0 reads the image's planes in place.
    auto& planes = const_cast<image::_internal_image&>(*pimage);
    std::vector<_vav_image_t> pyramid;
    // Reserving depth + 1 entries keeps emplace_back from moving elements, so the reference fine
    // stays valid while coarse is appended.
    pyramid.reserve(std::size_t(depth) + 1);
    pyramid.emplace_back(width, height, planes.channelb().data(), planes.channele().data(),
                         planes.channelf().data());
    {
        _task_controller_scaled building(ctl, 0.0f, 0.3f);
        _task_controller_tickable ticks(building, depth);
        for (int k = 0; k < depth; ++k) {
            const _vav_image_t& fine = pyramid[std::size_t(k)];
            // Each level is a third of the one above, rounded up: 100 x 30 gives 34 x 10, then 12
            // x 4.
            pyramid.emplace_back((fine.get_width() + 2) / 3, (fine.get_height() + 2) / 3);
            _vav_image_t& coarse = pyramid.back();
            // The three channels downsize independently on the pool.
            threads::parallel_for_limits(tbb::blocked_range<int>(0, 3),
                                         [&](const tbb::blocked_range<int>& channels) {
                                             for (int c = channels.begin(); c < channels.end(); ++c)
                                                 fine.downsize_channel_3x(fine.component(c),
                                                                          coarse.component(c));
                                         });
            ticks.tick();
        }
    }
    std::vector<_quant_image_t> levels(std::size_t(depth) + 1);
    {
        _task_controller_scaled quantising(ctl, 0.3f, 0.5f);
        create_quants(pyramid, levels, precision, std::size_t(depth), quantising);
    }
    // The float pyramid is released once quantised, before coding.
    pyramid.clear();

    m_metalayer.width = width;
    m_metalayer.height = height;
    m_metalayer.precision = precision;
    m_background.Blin = pimage->get_B0();
    // The decoder divides brightness integers by K and chroma integers by C.
    m_background.K = 30.000002f;
    m_background.C = 100.0f;
    // The first level becomes the miniature and is removed, leaving only the tiles' levels; with
    // depth 0 none remain and no code sets are written.
    _encode_mini(levels[0]);
    levels.erase(levels.begin());
    if (depth == 0) return;

    codelength<int> lengthsB;
    codelength<short> lengthsC;
    {
        _task_controller_scaled coding(ctl, 0.5f, 0.75f);
        _collect_stats(levels, lengthsB, lengthsC, coding);
    }
    _task_controller_scaled writing(ctl, 0.75f, 1.0f);
    _encode_tiles(levels, lengthsB, lengthsC, writing);
}

void _svrx_compressor::_encode_mini(const _quant_image_t& mini) {
    const std::int64_t n = mini.pixel_count();
    std::string block(std::size_t(n) * 8, '\0');
    char* out = block.data();
    for (std::int64_t i = 0; i < n; ++i) {
        put_le(out, std::uint32_t(mini.B()[i]), 4);
        put_le(out, std::uint16_t(mini.e()[i]), 2);
        put_le(out, std::uint16_t(mini.f()[i]), 2);
    }
    m_background.miniature = std::move(block);
    m_background.i32MiniatureWidth = mini.get_width();
    m_background.i32MiniatureHeight = mini.get_height();
}

void _svrx_compressor::_collect_stats(const std::vector<_quant_image_t>& levels,
                                      codelength<int>& lengthsB, codelength<short>& lengthsC,
                                      _task_controller& ctl) {
    const _svrx_stats stats(levels);
    std::vector<std::pair<const std::int32_t*, std::int64_t>> B;
    std::vector<std::pair<const std::int16_t*, std::int64_t>> C;
    for (const auto& level : levels) {
        B.emplace_back(level.B(), level.pixel_count());
        C.emplace_back(level.e(), level.pixel_count());
        C.emplace_back(level.f(), level.pixel_count());
    }
    // e and f share one code set, so its range spans both planes' minima and maxima.
    const short lo = std::min(stats.e().first, stats.f().first);
    const short hi = std::max(stats.e().second, stats.f().second);
    {
        _task_controller_scaled part(ctl, 0.0f, 0.5f);
        lengthsB.init(count_values<int>(B, stats.B().first, stats.B().second, part));
    }
    {
        _task_controller_scaled part(ctl, 0.5f, 1.0f);
        lengthsC.init(count_values<short>(C, lo, hi, part));
    }
    // The code lengths are serialised with their stream operators into the background, from which
    // the decoder reads them with read_codelength.
    std::ostringstream blockB, blockC;
    blockB << lengthsB;
    blockC << lengthsC;
    m_background.codelengthsB = std::move(blockB).str();
    m_background.codelengthsC = std::move(blockC).str();
}

void _svrx_compressor::_encode_tiles(const std::vector<_quant_image_t>& levels,
                                     const codelength<int>& lengthsB,
                                     const codelength<short>& lengthsC, _task_controller& ctl) {
    // The tables are built once and shared by every level's parallel writers.
    const _code_table<int> tableB(lengthsB);
    const _code_table<short> tableC(lengthsC);
    float total = 0.0f;
    for (const auto& level : levels) total += float(level.pixel_count());
    float done = 0.0f;
    for (const auto& level : levels) {
        const float n = float(level.pixel_count());
        // Each level's progress share is proportional to its pixels; levels of 300 and 100 pixels
        // get 0 to 0.75 and 0.75 to 1.
        _task_controller_scaled part(ctl, done / total, (done + n) / total);
        // Tiles are appended in the order of levels, the order the decoder checks against its
        // scheme.
        m_tiles.push_back({level.get_width(), level.get_height(),
                           encode_level(level, tableB, tableC, part)});
        done += n;
    }
}

}  // namespace vov::iVav
