#include "vivirovar/average.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/recording_controller.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::image::_advanced_average;
using vov::image::_fast_advanced_average;
using vov::image::_gauss_average;
using plane = vov::image::_raster_channel<float>;

vov::_task_controller& quiet() { return vov::g_task_controller_dummy; }

constexpr float kCut = 2.1459660f;
constexpr int kSteps = 185;

plane random_plane(int w, int h, unsigned seed, float lo = 0.5f, float hi = 2.f) {
    plane p(w, h);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(lo, hi);
    for (int i = 0; i < p.size(); ++i) p.data()[i] = dist(rng);
    return p;
}

plane constant_plane(int w, int h, float v) {
    plane p(w, h);
    std::fill_n(p.data(), p.size(), v);
    return p;
}

// A vertical step: value lo left of column `edge`, hi from there on.
plane step_plane(int w, int h, int edge, float lo, float hi) {
    plane p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.row_begin(y)[x] = x < edge ? lo : hi;
    return p;
}

float at(const plane& p, int x, int y) { return p.row_begin(y)[x]; }

::testing::AssertionResult near_rel(double actual, double expected, double rel) {
    if (std::fabs(actual - expected) <= rel * std::max(std::fabs(expected), 1e-30))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " vs " << expected;
}

// ---------------------------------------------------------------------------
// Float64 reference of the filters, written from their definitions.

int kernel_radius(float r) { return int(std::ceil(kCut * (r + 0.5f))); }

std::vector<double> kernel(float r) {
    const int J = kernel_radius(r);
    const double L = double(r) + 0.5;
    std::vector<double> w(std::size_t(2 * J + 1));
    double sum = 0;
    for (int i = -J; i <= J; ++i) sum += w[std::size_t(i + J)] = std::exp(-double(i) * i / (L * L));
    for (double& v : w) v /= sum;
    return w;
}

struct Grid {
    int t;
    float r;
    int W, H;
};

Grid grid(float r, float g, int W, int H) {
    const int t = r > g ? int(std::floor(r / g)) : 1;
    return {t, r / float(t), (W + t - 1) / t, (H + t - 1) / t};
}

// Block means, summed in float in the order the filters use (so that the
// range weights of the fast filter see the same values).
plane reduce_ref(const plane& src, int t) {
    const int W = src.width(), H = src.height();
    plane out((W + t - 1) / t, (H + t - 1) / t);
    for (int yr = 0; yr < out.height(); ++yr)
        for (int xr = 0; xr < out.width(); ++xr) {
            float sum = 0.f;
            int n = 0;
            for (int y = yr * t; y < std::min((yr + 1) * t, H); ++y)
                for (int x = xr * t; x < std::min((xr + 1) * t, W); ++x, ++n) sum += at(src, x, y);
            out.row_begin(yr)[xr] = sum / float(n);
        }
    return out;
}

using dplane = std::vector<std::vector<double>>;  // [y][x]

struct Lerp {
    int lower, c0, c1;
    double f;
};

Lerp lerp(int i, int t, int reduced) {
    const double s = (-(t - 1) * 0.5 + i) / t;
    const int k = int(std::floor(s));
    return {k, k < 0 ? std::min(1, reduced - 1) : k, std::min(k + 1, reduced - 1), k + 1 - s};
}

template <class S>
double bilinear(const S& s, int x, int y, int t, int Wr, int Hr) {
    const Lerp cx = lerp(x, t, Wr), cy = lerp(y, t, Hr);
    return (cx.f * s(cx.c0, cy.c0) + (1 - cx.f) * s(cx.c1, cy.c0)) * cy.f +
           (cx.f * s(cx.c0, cy.c1) + (1 - cx.f) * s(cx.c1, cy.c1)) * (1 - cy.f);
}

dplane gauss_ref(const plane& src, float r) {
    const Grid g = grid(r, 5.f, src.width(), src.height());
    const plane P = reduce_ref(src, g.t);
    const std::vector<double> w = kernel(g.r);
    const int J = int(w.size() / 2);
    const auto conv = [&](auto get, int x, int n) {
        double num = 0, den = 0;
        for (int i = -std::min(J, x); i <= std::min(J, n - 1 - x); ++i) {
            num += w[std::size_t(i + J)] * get(x + i);
            den += w[std::size_t(i + J)];
        }
        return num / den;
    };
    dplane R(std::size_t(g.H), std::vector<double>(std::size_t(g.W)));
    dplane Q = R;
    for (int y = 0; y < g.H; ++y)
        for (int x = 0; x < g.W; ++x)
            R[y][x] = conv([&](int i) { return double(at(P, i, y)); }, x, g.W);
    for (int y = 0; y < g.H; ++y)
        for (int x = 0; x < g.W; ++x) Q[y][x] = conv([&](int i) { return R[i][x]; }, y, g.H);
    dplane out(std::size_t(src.height()), std::vector<double>(std::size_t(src.width())));
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            out[y][x] = bilinear([&](int c, int rr) { return Q[rr][c]; }, x, y, g.t, g.W, g.H);
    return out;
}

struct Range {
    float q;
    explicit Range(float sigma) : q(float(kSteps) / kCut * (1.f / sigma)) {}
    double weight(float difference) const {
        const float a = std::fabs(difference * q);
        const int k = a < float(kSteps) ? int(a) : kSteps;
        if (k == kSteps) return 0.0;
        const double x = double(k) * kCut / kSteps;
        return std::exp(-x * x);
    }
};

double edge_sample_ref(const plane& P, int x, int y, float z, const std::vector<double>& w,
                       const Range& range) {
    const int J = int(w.size() / 2);
    double N = 0, D = 0;
    // The window cut to the plane.
    for (int dy = std::max(-J, -y); dy <= std::min(J, P.height() - 1 - y); ++dy)
        for (int dx = std::max(-J, -x); dx <= std::min(J, P.width() - 1 - x); ++dx) {
            const int xx = x + dx, yy = y + dy;
            const double u = w[std::size_t(dy + J)] * w[std::size_t(dx + J)] *
                             range.weight(at(P, xx, yy) - z);
            N += u * at(P, xx, yy);
            D += u;
        }
    const double K00 = w[std::size_t(J)] * w[std::size_t(J)];
    const double h = K00 - K00 * range.weight(at(P, x, y) - z);
    return (N + z * h) / (D + h);
}

dplane advanced_ref(const plane& P, float r, float sigma) {
    const std::vector<double> w = kernel(r);
    const Range range(sigma);
    dplane out(std::size_t(P.height()), std::vector<double>(std::size_t(P.width())));
    for (int y = 0; y < P.height(); ++y)
        for (int x = 0; x < P.width(); ++x) out[y][x] = edge_sample_ref(P, x, y, at(P, x, y), w, range);
    return out;
}

dplane fast_ref(const plane& src, float r, float sigma, float threshold, float g) {
    const Grid gr = grid(r, g, src.width(), src.height());
    const plane P = reduce_ref(src, gr.t);
    const dplane S = advanced_ref(P, gr.r, sigma);
    const std::vector<double> w = kernel(gr.r);
    const Range range(sigma);
    dplane out(std::size_t(src.height()), std::vector<double>(std::size_t(src.width())));
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const float h = at(src, x, y);
            const double mean =
                bilinear([&](int c, int rr) { return double(at(P, c, rr)); }, x, y, gr.t, gr.W, gr.H);
            if (threshold > std::fabs(h - mean)) {
                out[y][x] = bilinear([&](int c, int rr) { return S[rr][c]; }, x, y, gr.t, gr.W, gr.H);
            } else {
                const int xr = std::max(lerp(x, gr.t, gr.W).lower, 0);
                const int yr = std::max(lerp(y, gr.t, gr.H).lower, 0);
                out[y][x] = edge_sample_ref(P, xr, yr, h, w, range);
            }
        }
    return out;
}

void expect_matches(const plane& actual, const dplane& expected, double rel) {
    ASSERT_EQ(actual.height(), int(expected.size()));
    for (int y = 0; y < actual.height(); ++y) {
        ASSERT_EQ(actual.width(), int(expected[y].size()));
        for (int x = 0; x < actual.width(); ++x)
            ASSERT_TRUE(near_rel(at(actual, x, y), expected[y][x], rel)) << "at " << x << ", " << y;
    }
}

// ---------------------------------------------------------------------------

TEST(GaussAverage, MatchesTheFloat64Reference) {
    // Radii on both sides of the grid radius 5: steps 1, 1, 1, 1, 2, 2, 3.
    const float radii[] = {0.f, 3.f, 5.f, 5.5f, 10.f, 12.f, 16.f};
    for (const auto& [w, h] : {std::pair{37, 29}, std::pair{8, 53}}) {
        const plane src = random_plane(w, h, 7u + unsigned(w));
        for (const float r : radii) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << ", radius " << r);
            const _gauss_average g(src, quiet(), r);
            EXPECT_EQ(g.width(), w);
            EXPECT_EQ(g.height(), h);
            expect_matches(g, gauss_ref(src, r), 1e-5);
        }
    }
}

TEST(GaussAverage, UsesTheReducedGridAboveRadiusFive) {
    // An impulse at column 20: at full resolution the blur is symmetric about
    // it; on a grid of step 2 the impulse is spread over the block of columns
    // 20 and 21 and the blur is symmetric about 20.5.
    plane impulse(41, 41);
    impulse.row_begin(20)[20] = 1.f;
    struct Case {
        float radius;
        bool reduced;
    };
    for (const Case c : {Case{5.f, false}, Case{5.5f, false}, Case{10.f, true}, Case{12.f, true}}) {
        SCOPED_TRACE(c.radius);
        const _gauss_average g(impulse, quiet(), c.radius);
        const float left = at(g, 19, 20), centre = at(g, 20, 20), right = at(g, 21, 20);
        if (c.reduced) {
            EXPECT_FLOAT_EQ(centre, right);
            EXPECT_GT(std::fabs(left - right), 1e-3f * centre);
        } else {
            EXPECT_FLOAT_EQ(left, right);
            EXPECT_GT(centre - right, 1e-3f * centre);
        }
    }
}

TEST(AveragingFilters, KernelRadiusGrowsWithTheRadius) {
    // With a huge sigma the edge-aware average is a plain 2-D Gaussian: an
    // impulse reaches exactly J pixels where the full window is evaluated,
    // and the Gaussian at full resolution does the same. Larger windows
    // come from a coarse grid, whose Gaussian is not cut as sharply: beyond
    // J it keeps below the 1 % of the centre weight at which the kernel is
    // cut.
    struct Case {
        float radius;
        int J;
        bool full_window;
    };
    for (const Case c : {Case{0.f, 2, true}, Case{1.f, 4, true}, Case{5.f, 12, true},
                         Case{10.f, 23, false}}) {
        SCOPED_TRACE(c.radius);
        const int n = 2 * c.J + 9, mid = n / 2;
        plane impulse(n, n);
        impulse.row_begin(mid)[mid] = 1.f;
        const _advanced_average a(impulse, quiet(), c.radius, 1e6f);
        EXPECT_GT(at(a, mid + c.J, mid), 0.f);
        EXPECT_GT(at(a, mid, mid - c.J), 0.f);
        if (c.full_window) {
            EXPECT_EQ(at(a, mid + c.J + 1, mid), 0.f);
            EXPECT_EQ(at(a, mid, mid - c.J - 1), 0.f);
        } else {
            EXPECT_LT(at(a, mid + c.J + 1, mid), 0.01f * at(a, mid, mid));
            EXPECT_LT(at(a, mid, mid - c.J - 1), 0.01f * at(a, mid, mid));
        }
        if (c.radius <= 5.f) {
            const _gauss_average g(impulse, quiet(), c.radius);
            EXPECT_GT(at(g, mid - c.J, mid), 0.f);
            EXPECT_EQ(at(g, mid - c.J - 1, mid), 0.f);
        }
    }
}

TEST(GaussAverage, RadiusZeroMixesAboutTwoPercentOfEachNeighbour) {
    plane impulse(9, 1);
    impulse.row_begin(0)[4] = 1.f;
    const _gauss_average g(impulse, quiet(), 0.f);
    const double e4 = std::exp(-4.0), e16 = std::exp(-16.0);
    const double w1 = e4 / (1 + 2 * e4 + 2 * e16);
    EXPECT_TRUE(near_rel(at(g, 5, 0), w1, 1e-5));
    EXPECT_NEAR(at(g, 5, 0), 0.018, 0.0005);
}

TEST(GaussAverage, AnInfiniteSampleReachesOnlyItsKernel) {
    // Radius 0 reaches 2 pixels; a pixel 3 away must not pick up 0 * inf.
    plane src(21, 1);
    src.row_begin(0)[10] = std::numeric_limits<float>::infinity();
    const _gauss_average g(src, quiet(), 0.f);
    EXPECT_EQ(at(g, 8, 0), std::numeric_limits<float>::infinity());
    EXPECT_EQ(at(g, 7, 0), 0.f);
    EXPECT_EQ(at(g, 13, 0), 0.f);
}

TEST(AveragingFilters, ConstantPlanesStayConstant) {
    const float v = 3.25f;
    for (const auto& [w, h] : {std::pair{31, 17}, std::pair{1, 23}, std::pair{23, 1}}) {
        const plane src = constant_plane(w, h, v);
        plane mask(w, h);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> dist(0.01f, 1.f);
        for (int i = 0; i < mask.size(); ++i) mask.data()[i] = dist(rng);
        for (const float r : {0.f, 4.f, 12.f, 30.f}) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << ", radius " << r);
            const plane results[] = {
                _gauss_average(src, quiet(), r),
                _gauss_average(src, quiet(), r, mask),
                _advanced_average(src, quiet(), std::min(r, 4.f), 0.5f),
                _advanced_average(src, quiet(), std::min(r, 4.f), 0.5f, mask),
                _fast_advanced_average(src, quiet(), r, 0.5f, 0.1f, 3.f),
                _fast_advanced_average(src, quiet(), r, 0.5f, 0.f, 3.f, mask),
            };
            for (const plane& p : results)
                for (int i = 0; i < p.size(); ++i) ASSERT_NEAR(p.data()[i], v, 2e-6f) << i;
        }
    }
}

TEST(AdvancedAverage, MatchesABruteForceReferenceOnAStepEdge) {
    // Across the edge the difference 0.6 is inside the cut of sigma 0.5
    // (2.146 * 0.5), so both sides mix with reduced weight.
    const plane src = step_plane(16, 16, 7, 1.f, 1.6f);
    for (const float r : {0.f, 1.f, 3.f}) {
        SCOPED_TRACE(r);
        const _advanced_average a(src, quiet(), r, 0.5f);
        expect_matches(a, advanced_ref(src, r, 0.5f), 1e-5);
    }
    const plane noisy = random_plane(16, 16, 11u);
    const _advanced_average a(noisy, quiet(), 2.f, 0.3f);
    expect_matches(a, advanced_ref(noisy, 2.f, 0.3f), 1e-5);
}

TEST(AdvancedAverage, SmallWindowsMatchTheReferenceOverLargePlanes) {
    // Windows up to 7 x 7 share each pair's range weight between its two
    // pixels, a block of rows and a strip of columns at a time: a plane
    // larger than one of each shows their seams.
    const plane noisy = random_plane(300, 70, 13u);
    for (const float r : {0.f, 0.5f, 0.8f, 1.f}) {
        SCOPED_TRACE(r);
        const _advanced_average a(noisy, quiet(), r, 0.4f);
        expect_matches(a, advanced_ref(noisy, r, 0.4f), 1e-5);
    }
    plane odd = constant_plane(40, 40, 1.f);
    odd.row_begin(20)[20] = std::numeric_limits<float>::quiet_NaN();
    odd.row_begin(5)[30] = 6.f;
    odd.row_begin(33)[10] = std::numeric_limits<float>::infinity();
    const _advanced_average a(odd, quiet(), 0.5f, 0.5f);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const float v = at(odd, x, y), r = at(a, x, y);
            ASSERT_TRUE(std::isnan(v) ? std::isnan(r) : r == v) << "at " << x << ", " << y;
        }
}

TEST(AdvancedAverage, ValuesBeyondTheCutCountForNothing) {
    // A spike 10 sigma above its flat surroundings keeps its value, and its
    // neighbours do not see it.
    plane src = constant_plane(15, 15, 1.f);
    src.row_begin(7)[7] = 6.f;
    const _advanced_average a(src, quiet(), 2.f, 0.5f);
    EXPECT_FLOAT_EQ(at(a, 7, 7), 6.f);
    EXPECT_FLOAT_EQ(at(a, 6, 7), 1.f);
    EXPECT_FLOAT_EQ(at(a, 8, 8), 1.f);
}

TEST(FastAdvancedAverage, MatchesTheReference) {
    const plane edge = step_plane(33, 21, 13, 1.f, 1.6f);
    const plane noisy = random_plane(29, 26, 3u);
    const plane wide = random_plane(83, 61, 5u);
    struct Case {
        const char* name;
        const plane* src;
        float radius, sigma, threshold, grid;
    };
    const Case cases[] = {
        {"edge, full resolution", &edge, 3.f, 0.5f, 0.1f, 10.f},
        {"edge, step 2", &edge, 8.f, 0.5f, 0.1f, 4.f},
        {"edge, step 3, always exact", &edge, 9.f, 0.5f, 0.f, 3.f},
        {"noise, step 2", &noisy, 6.f, 0.4f, 0.2f, 3.f},
        {"noise, step 5", &noisy, 10.f, 0.4f, 0.05f, 2.f},
        {"wide noise, step 2", &wide, 4.f, 0.4f, 0.05f, 2.f},
        {"wide noise, step 3, always exact", &wide, 6.f, 0.4f, 0.f, 2.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const _fast_advanced_average f(*c.src, quiet(), c.radius, c.sigma, c.threshold, c.grid);
        expect_matches(f, fast_ref(*c.src, c.radius, c.sigma, c.threshold, c.grid), 1e-5);
    }
}

// A plane like the log-brightness of a photograph: a sky gradient, a dark
// disc with a hard edge, a soft bright patch and some fine noise.
plane scene_plane(int w, int h, unsigned seed) {
    plane p(w, h);
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0.f, 0.05f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fx = float(x) / float(w), fy = float(y) / float(h);
            float v = 2.5f + 1.5f * fy - 0.5f * fx;
            const float dx = fx - 0.35f, dy = fy - 0.55f;
            if (dx * dx + dy * dy < 0.06f) v = 0.8f + 0.3f * fx;
            const float bx = fx - 0.75f, by = fy - 0.3f;
            v += 2.f * std::exp(-(bx * bx + by * by) / 0.02f);
            p.row_begin(y)[x] = v + noise(rng);
        }
    return p;
}

// Large windows may be evaluated on a coarse grid of positions and centre
// values in place of the full window. The deviation allowed follows from
// the range weights: they are tabulated in steps of 0.01, and the grid
// moves a weight by about as much again; a result, a weighted mean of
// values within 2.146 sigma of the centre, then moves by a few hundredths
// of sigma at most, and much less on average.
struct Deviation {
    double largest = 0, mean = 0;
};

Deviation deviation(const plane& actual, const dplane& expected) {
    Deviation d;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const double e = std::fabs(at(actual, x, y) - expected[y][x]);
            d.largest = std::max(d.largest, e);
            d.mean += e;
        }
    d.mean /= double(actual.size());
    return d;
}

constexpr double kLargestDeviation = 0.02;  // times sigma
constexpr double kMeanDeviation = 0.003;    // times sigma

void expect_within_tolerance(const plane& actual, const dplane& expected, float sigma) {
    const Deviation d = deviation(actual, expected);
    EXPECT_LE(d.largest, kLargestDeviation * sigma);
    EXPECT_LE(d.mean, kMeanDeviation * sigma);
}

TEST(AdvancedAverage, LargeWindowsStayWithinTheToleranceOfTheReference) {
    const plane scene = scene_plane(96, 72, 17u);
    const plane noisy = random_plane(70, 64, 23u, 0.f, 3.f);
    struct Case {
        const char* name;
        const plane* src;
        float radius, sigma;
    };
    const Case cases[] = {
        {"scene, radius 12, sigma 1.07", &scene, 12.f, 1.07f},
        {"scene, radius 20, sigma 3", &scene, 20.f, 3.f},
        {"scene, radius 20, sigma 0.3", &scene, 20.f, 0.3f},
        {"noise, radius 16, sigma 0.5", &noisy, 16.f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const _advanced_average a(*c.src, quiet(), c.radius, c.sigma);
        expect_within_tolerance(a, advanced_ref(*c.src, c.radius, c.sigma), c.sigma);
    }
}

TEST(FastAdvancedAverage, LargeReducedWindowsStayWithinTheToleranceOfTheReference) {
    const plane scene = scene_plane(160, 124, 29u);
    struct Case {
        const char* name;
        float radius, sigma, threshold, grid;
    };
    const Case cases[] = {
        {"step 4, radius 10 on the grid", 40.f, 3.f, 0.1f, 10.f},
        {"step 2, radius 12 on the grid, always exact", 24.f, 1.07f, 0.f, 12.f},
        {"step 3, radius 13 on the grid", 40.f, 0.5f, 0.05f, 13.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const _fast_advanced_average f(scene, quiet(), c.radius, c.sigma, c.threshold, c.grid);
        expect_within_tolerance(f, fast_ref(scene, c.radius, c.sigma, c.threshold, c.grid),
                                c.sigma);
    }
}

TEST(FastAdvancedAverage, AtFullResolutionIsTheEdgeAwareAverage) {
    const plane src = random_plane(24, 19, 21u);
    const _advanced_average a(src, quiet(), 2.f, 0.4f);
    for (const float threshold : {0.f, 0.05f, 10.f}) {
        SCOPED_TRACE(threshold);
        const _fast_advanced_average f(src, quiet(), 2.f, 0.4f, threshold, 10.f);
        for (int i = 0; i < a.size(); ++i) ASSERT_NEAR(f.data()[i], a.data()[i], 1e-6f) << i;
    }
}

TEST(AveragingFilters, NarrowPlanesOnAReducedGrid) {
    // One column or one row with a grid step of 2 or more: the reduced plane
    // has a single column (row), which is its own mirror.
    for (const auto& [w, h] : {std::pair{1, 40}, std::pair{40, 1}, std::pair{1, 1}, std::pair{3, 2}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const plane src = random_plane(w, h, 9u);
        const _gauss_average g(src, quiet(), 12.f);
        expect_matches(g, gauss_ref(src, 12.f), 1e-5);
        const _fast_advanced_average f(src, quiet(), 12.f, 0.5f, 0.1f, 5.f);
        expect_matches(f, fast_ref(src, 12.f, 0.5f, 0.1f, 5.f), 1e-5);
    }
}

TEST(AveragingFilters, MasksBlendWithTheSource) {
    const plane src = random_plane(20, 14, 4u);
    const _gauss_average g(src, quiet(), 2.f);
    const _advanced_average a(src, quiet(), 2.f, 0.5f);
    const _fast_advanced_average f(src, quiet(), 8.f, 0.5f, 0.1f, 4.f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float m : {1.f, 0.5f, 0.f, -1.f, nan}) {
        SCOPED_TRACE(m);
        const plane mask = constant_plane(20, 14, m);
        const _gauss_average gm(src, quiet(), 2.f, mask);
        const _advanced_average am(src, quiet(), 2.f, 0.5f, mask);
        const _fast_advanced_average fm(src, quiet(), 8.f, 0.5f, 0.1f, 4.f, mask);
        for (int i = 0; i < src.size(); ++i) {
            const float s = src.data()[i];
            if (std::isnan(m)) {
                ASSERT_TRUE(std::isnan(gm.data()[i]) && std::isnan(am.data()[i]) &&
                            std::isnan(fm.data()[i]));
            } else if (m <= 0.f) {
                ASSERT_EQ(gm.data()[i], s);
                ASSERT_EQ(am.data()[i], 0.f);
                ASSERT_EQ(fm.data()[i], 0.f);
            } else {
                ASSERT_FLOAT_EQ(gm.data()[i], (1 - m) * s + m * g.data()[i]);
                ASSERT_FLOAT_EQ(am.data()[i], (1 - m) * s + m * a.data()[i]);
                ASSERT_FLOAT_EQ(fm.data()[i], (1 - m) * s + m * f.data()[i]);
            }
        }
    }
}

TEST(AveragingFilters, NaNSamplesStayLocal) {
    // A NaN has no range weight: it poisons its own pixel only.
    plane src = constant_plane(15, 15, 1.f);
    src.row_begin(7)[7] = std::numeric_limits<float>::quiet_NaN();
    const _advanced_average a(src, quiet(), 2.f, 0.5f);
    EXPECT_TRUE(std::isnan(at(a, 7, 7)));
    EXPECT_FLOAT_EQ(at(a, 6, 7), 1.f);
    const _fast_advanced_average f(src, quiet(), 2.f, 0.5f, 0.f, 10.f);
    EXPECT_FLOAT_EQ(at(f, 8, 6), 1.f);
}

TEST(AdvancedAverage, LargeWindowsKeepValuesThatAreNotFinite) {
    // A window large enough for the grid of levels; the odd width leaves
    // pixels to the one-by-one form at the end of every row.
    plane src = random_plane(45, 40, 31u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        int x, y;
    } kOdd[] = {{0, 3}, {5, 3}, {11, 20}, {43, 20}, {44, 39}, {7, 39}};
    const float kValues[] = {nan, inf, -inf};
    for (std::size_t i = 0; i < std::size(kOdd); ++i)
        src.row_begin(kOdd[i].y)[kOdd[i].x] = kValues[i % std::size(kValues)];
    const _advanced_average a(src, quiet(), 20.f, 1.f);
    for (std::size_t i = 0; i < std::size(kOdd); ++i) {
        const float v = src.row_begin(kOdd[i].y)[kOdd[i].x], r = at(a, kOdd[i].x, kOdd[i].y);
        SCOPED_TRACE(testing::Message() << kOdd[i].x << ", " << kOdd[i].y);
        EXPECT_TRUE(std::isnan(v) ? std::isnan(r) : r == v);
    }
    int finite = 0;
    for (int i = 0; i < src.size(); ++i) finite += std::isfinite(a.data()[i]) ? 1 : 0;
    EXPECT_EQ(finite, src.size() - int(std::size(kOdd)));
}

void expect_assertion(const std::function<void()>& f, const std::string& what) {
    try {
        f();
        ADD_FAILURE() << "no error, expected " << what;
    } catch (const vov::_brxerror_logic& e) {
        EXPECT_EQ(e.what(), what);
    }
}

using ProgressLog = vov_test::RecordingController;

TEST(AveragingFilters, RejectBadRadii) {
    const plane src = random_plane(12, 12, 1u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float r : {-1.f, nan}) {
        SCOPED_TRACE(r);
        ProgressLog log;
        try {
            _gauss_average g(src, log, r);
            ADD_FAILURE() << "no error";
        } catch (const vov::_brxerror_logic& e) {
            EXPECT_STREQ(e.what(), "Assertion 'radius >= 0.f'");
            EXPECT_STREQ(e.where(), "zuzivu/vivirovar/average, 95");
        }
        // The reduction ran first.
        ASSERT_FALSE(log.reports.empty());
        EXPECT_FLOAT_EQ(log.reports.back(), 0.1f);
        expect_assertion([&] { _advanced_average a(src, quiet(), r, 1.f); },
                         "Assertion 'radius >= 0.f'");
        expect_assertion([&] { _fast_advanced_average f(src, quiet(), r, 1.f, 0.1f, 5.f); },
                         "Assertion 'radius >= 0.f'");
    }
    expect_assertion([&] { _gauss_average g(src, quiet(), inf); },
                     "Assertion 'radius_is_finite'");
    expect_assertion([&] { _fast_advanced_average f(src, quiet(), 3.f, 1.f, 0.1f, 0.f); },
                     "Assertion 'gridradius > 0.f'");
    const plane small(11, 12);
    expect_assertion([&] { _gauss_average g(src, quiet(), 2.f, small); },
                     "Assertion '(mask.width() == source.width()) && (mask.height() == "
                     "source.height())'");
}

// A kernel reaches at most G_MAX_KERNEL_REACH pixels on the plane it runs
// on (the Gaussian's and the fast average's reduced one); a wider one is
// refused before anything of it is made. A kernel wider than a small plane
// keeps the weights its windows read, so the result is still the brute
// force's.
TEST(AveragingFilters, KernelsReachNoFurtherThanTheLimit) {
    const plane src = random_plane(12, 9, 5u);
    // ceil(kCut * (r + 0.5)): 64380 pixels, offsets whose squares leave int.
    const float widest = 30000.f;
    ASSERT_LE(kernel_radius(widest), vov::image::G_MAX_KERNEL_REACH);
    const _advanced_average a(src, quiet(), widest, 0.5f);
    expect_matches(a, advanced_ref(src, widest, 0.5f), 1e-5);

    // The pixel radius of a recipe's 1e14 percent on 64 x 64 pixels: on a
    // grid of 2^30-pixel cells its kernel still reaches 127,000 pixels.
    const float huge = 6.4e13f;
    const std::pair<const char*, std::function<void()>> kRefused[] = {
        {"edge-aware, 31000", [&] { _advanced_average(src, quiet(), 31000.f, 0.5f); }},
        {"Gaussian, 6.4e13", [&] { _gauss_average(src, quiet(), huge); }},
        {"fast, 6.4e13", [&] { _fast_advanced_average(src, quiet(), huge, 0.5f, 0.1f, 10.f); }},
    };
    for (const auto& [what, average] : kRefused) {
        SCOPED_TRACE(what);
        try {
            average();
            ADD_FAILURE() << "no error";
        } catch (const vov::_brxerror_bad_argument& e) {
            EXPECT_STREQ(e.what(), "Averaging radius too large");
        }
    }
}

TEST(AveragingFilters, ProgressRisesToOne) {
    const plane src = random_plane(30, 25, 2u);
    const std::function<void(vov::_task_controller&)> runs[] = {
        [&](vov::_task_controller& c) { _gauss_average g(src, c, 12.f); },
        [&](vov::_task_controller& c) { _advanced_average a(src, c, 2.f, 0.5f); },
        [&](vov::_task_controller& c) { _fast_advanced_average f(src, c, 12.f, 0.5f, 0.1f, 4.f); },
    };
    for (const auto& run : runs) {
        ProgressLog log;
        run(log);
        ASSERT_FALSE(log.reports.empty());
        EXPECT_TRUE(std::is_sorted(log.reports.begin(), log.reports.end()));
        EXPECT_GE(log.reports.front(), 0.f);
        EXPECT_FLOAT_EQ(log.reports.back(), 1.f);
    }
}

// Cancels at its n-th report.
struct CancelAt : vov_test::RecordingController {
    explicit CancelAt(int n) : RecordingController(n, true) {}
};

TEST(AveragingFilters, CancellationUnwindsEveryPass) {
    // 30 rows, 15 reduced: report 5 falls in the reduction, 20 in the row or
    // edge-aware pass, 40 and 58 in the later passes.
    const plane src = random_plane(30, 30, 8u);
    for (const int n : {1, 5, 20, 40, 58}) {
        SCOPED_TRACE(n);
        CancelAt g_ctl(n), a_ctl(n), f_ctl(n);
        EXPECT_THROW(_gauss_average(src, g_ctl, 12.f), vov::_brxerror_cancelled);
        if (n <= 30) {
            EXPECT_THROW(_advanced_average(src, a_ctl, 2.f, 0.5f), vov::_brxerror_cancelled);
        }
        EXPECT_THROW(_fast_advanced_average(src, f_ctl, 12.f, 0.5f, 0.1f, 6.f),
                     vov::_brxerror_cancelled);
    }
}

}  // namespace
