/*
 * Builds the human-vision boundary once and answers questions about it. init converts each row of
 * G_LOCUS_XYZ to (e, f), thins the points and closes the polygon with points along a straight XYZ
 * line. It then casts 720 rays from the origin through the polygon to fill the radius table, and
 * stores the table's min, max and average in _locus_polar_impl. init never replaces the polygon or
 * the table once they exist. The gamut pictures come last: draw_gamut runs one filler per row. The
 * (c, h) filler goes through a converter and the (e, f) filler through the radius table, so init
 * must run before an (e, f) filler is built.
 */
#include "vivirovar/utils/locus.h"

#include <cfloat>
#include <cmath>
#include <memory>

#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::utils::locus {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/utils/locus";
constexpr int kLineOutside = 972;

// 720 samples space the rays 2 pi / 720 radians apart, which is half a degree.
constexpr std::size_t kPolarSamples = 720;
constexpr float kTwoPi = 2.f * 3.14159274f;

// Vertices closer than this to the previous row's point are left out.
constexpr double kMinStep = 0.001;

// Set once by init and never reset. g_get_locus_ef and _locus_polar_impl::m_ptr hand out raw
// pointers into these.
std::unique_ptr<std::vector<color::_ef>> G_LOCUS_EF_PTR;
std::unique_ptr<_locus_polar> G_LOCUS_POLAR;

float distance(const color::_ef& a, const color::_ef& b) {
    const float dx = a.values[0] - b.values[0];
    const float dy = a.values[1] - b.values[1];
    return std::sqrt(dx * dx + dy * dy);
}

color::_ef chromaticity(const color::_colorconverter& to_ef, float X, float Y, float Z) {
    const color::_XYZ xyz(X, Y, Z);
    color::_ef ef;
    to_ef(xyz, ef, -1.f);
    return ef;
}

// The spectral locus, then the line of purples from 830 nm back towards
// 360 nm in steps of half the longest spectral edge, then the first vertex
// again.
std::vector<color::_ef> build_polygon() {
    const color::_colorconverter to_ef(color::G_CCS_XYZ, color::G_CCS_ef);
    std::vector<color::_ef> points;
    color::_ef previous;
    for (std::size_t row = 0; row < G_LOCUS_XYZ_SIZE; ++row) {
        const float* r = G_LOCUS_XYZ[row];
        const color::_ef p = chromaticity(to_ef, r[1], r[2], r[3]);
        // Row 0 is always kept, and the negated comparison also keeps a point whose distance is
        // NaN. previous follows every row, kept or not, so a run of steps each shorter than
        // kMinStep is left out however far it drifts in total.
        if (row == 0 || !(static_cast<double>(distance(p, previous)) < kMinStep))
            points.push_back(p);
        previous = p;
    }

    // The longest edge between kept spectral points sets the spacing of the closing vertices.
    float longest = 0.f;
    for (std::size_t k = 1; k < points.size(); ++k)
        longest = std::fmax(longest, distance(points[k - 1], points[k]));

    color::_ef reference = points.back();
    // t runs from 0 to 0.9999 and never reaches 1. A point is added only when it lies more than
    // half the longest edge from the last added one, which at first is the last spectral vertex.
    for (int j = 0; j < 10000; ++j) {
        const float t = static_cast<float>(j) / 10000.f;
        const float X = 1.251141e-6f * (1.f - t) + 1.299e-4f * t;
        const float Y = 4.5181e-7f * (1.f - t) + 3.917e-6f * t;
        const float Z = 0.f * (1.f - t) + 6.061e-4f * t;
        const color::_ef p = chromaticity(to_ef, X, Y, Z);
        if (distance(p, reference) > longest / 2.f) {
            points.push_back(p);
            reference = p;
        }
    }

    // Repeating the first vertex lets the edge loop in _locus_polar, which pairs k - 1 with k,
    // also cover the closing side.
    points.push_back(points.front());
    return points;
}

}  // namespace

_locus_polar* _locus_polar_impl::m_ptr = nullptr;
float _locus_polar_impl::m_minrad = 0.f;
float _locus_polar_impl::m_maxrad = 0.f;
float _locus_polar_impl::m_avrad = 0.f;

const std::vector<color::_ef>* g_get_locus_ef() { return G_LOCUS_EF_PTR.get(); }

_locus_polar::_locus_polar(std::size_t n) : m_radii(n, 0.f), m_samples_per_radian(0.f) {
    VOV_ASSERT(n >= 1);
    VOV_ASSERT(G_LOCUS_EF_PTR != nullptr);
    const std::vector<color::_ef>& polygon = *G_LOCUS_EF_PTR;
    const float count = static_cast<float>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float angle = (static_cast<float>(i) * kTwoPi) / count;
        // Because d = (-cos, -sin), the t computed below is minus the parameter along d. So t >= 0
        // selects the crossing along (cos angle, sin angle), and since d has unit length, t is the
        // distance from the origin.
        const float dx = -std::cos(angle), dy = -std::sin(angle);
        bool hit = false;
        // The first edge in polygon order that the ray crosses gives the radius; later edges are
        // not tried.
        for (std::size_t k = 1; k < polygon.size() && !hit; ++k) {
            const float px = polygon[k - 1].values[0], py = polygon[k - 1].values[1];
            const float sx = polygon[k].values[0] - px, sy = polygon[k].values[1] - py;
            const float det = sx * dy - dx * sy;
            // Edges parallel to the ray, with a determinant smaller than FLT_MIN in size, are
            // skipped.
            if (std::fabs(det) < FLT_MIN) continue;
            const float inv = 1.f / det;
            const float s = (dy * (0.f - px) - dx * (0.f - py)) * inv;
            // Requiring s within [0, 1] keeps the crossing on the edge itself; the negated tests
            // also reject NaN.
            if (!(s >= 0.f && s <= 1.f)) continue;
            const float t = ((0.f - py) * sx - sy * (0.f - px)) * inv;
            if (!(t >= 0.f)) continue;
            m_radii[i] = t;
            hit = true;
        }
        if (!hit)
            brxthrowif_impl<_brxerror_runtime>(kSource, kLineOutside,
                                               "Point is outside of human gamut");
    }
    // For 720 samples this is about 114.59 samples per radian, the scale operator() uses to turn
    // an angle into a table position.
    m_samples_per_radian = count / kTwoPi;
}

const _locus_polar* _locus_polar::get() { return _locus_polar_impl::m_ptr; }
float _locus_polar::min() { return _locus_polar_impl::m_minrad; }
float _locus_polar::max() { return _locus_polar_impl::m_maxrad; }
float _locus_polar::average() { return _locus_polar_impl::m_avrad; }

void init() {
    // The polygon is built only on the first call, and building it needs the converter graph.
    if (!G_LOCUS_EF_PTR)
        G_LOCUS_EF_PTR = std::make_unique<std::vector<color::_ef>>(build_polygon());
    // Built once: readers keep the pointer of get() for as long as they run,
    // so a second start-up must not replace the table under them.
    if (G_LOCUS_POLAR) return;
    auto polar = std::make_unique<_locus_polar>(kPolarSamples);

    // lowest starts at 1 and highest at 0, so the reported min is at most 1 and the max at least
    // 0.
    float lowest = 1.f, highest = 0.f, sum = 0.f;
    for (const float r : polar->radii()) {
        lowest = std::fmin(lowest, r);
        highest = std::fmax(highest, r);
        sum += r;
    }
    G_LOCUS_POLAR = std::move(polar);
    _locus_polar_impl::m_ptr = G_LOCUS_POLAR.get();
    _locus_polar_impl::m_minrad = lowest;
    _locus_polar_impl::m_maxrad = highest;
    _locus_polar_impl::m_avrad = sum / static_cast<float>(kPolarSamples);
}

// ---------------------------------------------------------------------------
// Gamut pictures

float picture_x(int column, int size) {
    // A one-pixel picture maps to its centre. For size 256, column 0 gives -1, column 255 gives 1
    // and column 128 gives about 0.0039.
    if (size < 2) return 0.f;
    return static_cast<float>(column) / static_cast<float>(size - 1) * 2.f - 1.f;
}

float picture_y(int row, int size) {
    if (size < 2) return 0.f;
    // Rows run top-down: row 0 gives 1 and row size - 1 gives -1.
    return 1.f + static_cast<float>(row) / static_cast<float>(size - 1) * -2.f;
}

_ch_image_filler::_ch_image_filler(int size, float b_inside, float b_outside, float* b, float* e,
                                   float* f)
    : m_size(size), m_b_inside(b_inside), m_b_outside(b_outside), m_b(b), m_e(e), m_f(f),
      m_ch_to_ef(std::make_shared<const color::_colorconverter>(color::G_CCS_ch, color::G_CCS_ef)) {}

void _ch_image_filler::operator()(int row) const {
    const int n = m_size;
    const std::size_t offset = static_cast<std::size_t>(row) * static_cast<std::size_t>(n);
    // The scratch vectors are local to each call, and each call writes only its own row of the
    // planes, found at row * size.
    std::vector<float> radius(n), c(n), h(n), e(n), f(n);
    const float y = picture_y(row, n);
    for (int j = 0; j < n; ++j) {
        const float x = picture_x(j, n);
        radius[j] = std::sqrt(x * x + y * y);
        c[j] = radius[j];
        h[j] = std::atan2(y, x);
    }
    // Pixels outside the disc are converted too and then overwritten.
    m_ch_to_ef->separated_to_separated(c.data(), h.data(), nullptr, e.data(), f.data(), nullptr, n,
                                       -1.f);
    float* b_row = m_b + offset;
    float* e_row = m_e + offset;
    float* f_row = m_f + offset;
    for (int j = 0; j < n; ++j) {
        // A radius of exactly 1 counts as inside.
        const bool inside = radius[j] <= 1.f;
        b_row[j] = inside ? m_b_inside : m_b_outside;
        e_row[j] = inside ? e[j] : 0.f;
        f_row[j] = inside ? f[j] : 0.f;
    }
}

_ef_image_filler::_ef_image_filler(int size, float b_inside, float b_outside, float* b, float* e,
                                   float* f)
    : m_size(size), m_b_inside(b_inside), m_b_outside(b_outside), m_b(b), m_e(e), m_f(f),
      m_boundary(_locus_polar::get()) {}

void _ef_image_filler::operator()(int row) const {
    const int n = m_size;
    const std::size_t offset = static_cast<std::size_t>(row) * static_cast<std::size_t>(n);
    const float y = picture_y(row, n);
    const float minrad = _locus_polar_impl::m_minrad;
    const float maxrad = _locus_polar_impl::m_maxrad;
    float* b_row = m_b + offset;
    float* e_row = m_e + offset;
    float* f_row = m_f + offset;
    for (int j = 0; j < n; ++j) {
        const float x = picture_x(j, n);
        const float d = std::sqrt(x * x + y * y);
        // A radius below the smallest boundary radius is inside without a table lookup, and one
        // above the largest is outside without one. Only the band between them asks the boundary
        // at atan2(y, x).
        const bool inside =
            d < minrad || (d <= maxrad && d <= (*m_boundary)(std::atan2(y, x)));
        b_row[j] = inside ? m_b_inside : m_b_outside;
        // In this picture e and f are the pixel's own coordinates.
        e_row[j] = inside ? x : 0.f;
        f_row[j] = inside ? y : 0.f;
    }
}

namespace {

template <class Filler>
image::_internal_image* draw_gamut(int size, float B0, float b_inside, float b_outside) {
    // The image's memory is had before its metadata is made.
    std::unique_ptr<image::_internal_image> picture(
        new image::_internal_image(new image::_internal_image_meta(size, size, B0)));
    const Filler filler(size, b_inside, b_outside, picture->channelb().data(),
                        picture->channele().data(), picture->channelf().data());
    // Each row index is handed to the filler, and each row writes its own part of the three
    // planes.
    threads::parallel_for_rows(g_task_controller_dummy, size, filler);
    // Ownership passes to the caller only after every row has been drawn.
    return picture.release();
}

}  // namespace

image::_internal_image* draw_gamut_ch(int size, float B0, float b_inside, float b_outside) {
    return draw_gamut<_ch_image_filler>(size, B0, b_inside, b_outside);
}

image::_internal_image* draw_gamut_ef(int size, float B0, float b_inside, float b_outside) {
    return draw_gamut<_ef_image_filler>(size, B0, b_inside, b_outside);
}

}  // namespace vov::utils::locus
