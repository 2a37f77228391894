#pragma once
// The colour-tuning geometry: an ordered set of colour pairs in the chroma /
// hue plane of the Vav model, each a source (a colour picked in the image)
// and a destination (where that colour is to move), with the rules that keep
// the pairs apart:
//
// - a source lies in the human gamut and keeps at least 0.1 in (e, f) from
//   every other pair's source, and at least twice as far as that pair's
//   destination has moved from it;
// - a destination lies within allowed_destination_radius() of its source:
//   half the distance to white and to the nearest other source, at most 1.
//
//   vov::ccol::_c set;
//   const std::size_t i = set.add_source(_c::_ch(0.4f, 1.f));   // throws when refused
//   set.set_destination(i, _c::_ch(0.45f, 1.1f));
//   std::unique_ptr<_internal_image> picture(set.create_allowed_destination_image(i, 401, B0));
//
// The picture shows the square of the chroma plane (x = c cos h, y = c sin h)
// of side 1.2 centred on the pair's source: the allowed region in its own
// colours at log brightness 1, the rest of the gamut at 0.1 and everything
// outside the gamut neutral at 0.001. A change either completes or throws and
// leaves the set as it was. Read-only use from several threads is safe; the
// picture is filled row-parallel on the library's pool.

#include <cstddef>
#include <functional>
#include <vector>

namespace vov::image {
class _internal_image;
}

namespace vov::ccol {

class _c {
public:
    struct _ch;

    // Cartesian chromaticity (e, f) of the Vav model; white is (0, 0).
    struct _ef {
        float e = 0.f;
        float f = 0.f;

        _ef() = default;
        _ef(float e_, float f_) : e(e_), f(f_) {}
        // Through the colour {bch, b = 1, c, h} expressed as vav.
        explicit _ef(const _ch& p);

        _ef operator+(const _ef& o) const { return {e + o.e, f + o.f}; }
        _ef operator-(const _ef& o) const { return {e - o.e, f - o.f}; }
        float length() const;
    };

    // Polar chromaticity: chroma c (0 at white, 1 on the boundary of human
    // vision) and hue h in radians.
    struct _ch {
        float c = 0.f;
        float h = 0.f;

        _ch() = default;
        _ch(float c_, float h_) : c(c_), h(h_) {}
        // Through the colour {vav, b = 1, e, f} expressed as bch: h in
        // (-pi, pi], c in [0, 1].
        explicit _ch(const _ef& q);
    };

    // A pixel of an allowed-destination picture: column x, row y.
    struct _screen {
        int x = 0;
        int y = 0;
    };

    _c() = default;

    std::size_t size() const { return m_sources.size(); }
    const std::vector<_ch>& get_sources() const { return m_sources; }
    const std::vector<_ch>& get_destinations() const { return m_destinations; }
    const _ch& get_source(std::size_t idx) const;
    const _ch& get_destination(std::size_t idx) const;

    // Whether p may be the source of a new pair, or of pair `skip` (the
    // pair itself is then left out of the comparison).
    bool source_allowed(const _ch& p) const { return source_allowed(p, size()); }
    bool source_allowed(const _ch& p, std::size_t skip) const;
    // Whether p may be the destination of pair idx (the boundary of the
    // allowed disc included).
    bool destination_allowed(const _ch& p, std::size_t idx) const;
    // How far in (e, f) pair idx's destination may lie from its source.
    float allowed_destination_radius(std::size_t idx) const;

    // The (c, h) box around pair idx's allowed disc: {lowest, highest}.
    std::vector<_ch> get_destination_limits_ch(std::size_t idx) const;
    // The lowest and highest hue of the allowed disc at chroma c; throws
    // _brxerror_bad_argument "Bad chroma" when the disc never reaches c.
    std::vector<float> get_destination_limits_h(std::size_t idx, float c) const;
    // The lowest and highest chroma of the allowed disc at hue h; throws
    // _brxerror_bad_argument "Bad hue" when the disc never meets h.
    std::vector<float> get_destination_limits_c(std::size_t idx, float h) const;

    // Where p lies in the n x n picture of pair idx (possibly outside it),
    // and back: the point a pixel of that picture stands for.
    _screen convert_destination_coords(std::size_t idx, int n, const _ch& p) const;
    _ch convert_destination_coords(std::size_t idx, int n, const _screen& s) const;

    // A new n x n picture of pair idx's allowed region with reference
    // brightness B0, owned by the caller. The set must not change meanwhile.
    image::_internal_image* create_allowed_destination_image(std::size_t idx, int n, float B0) const;
    // The same in two steps: a new n x n picture whose samples are not set
    // yet, then every sample of it filled, with filled(first, end) called on
    // each piece of rows [first, end) as soon as it is done, on the thread
    // that did it (several at once), so that the caller can render the rows
    // while they are in the cache.
    static image::_internal_image* new_allowed_destination_image(int n, float B0);
    void fill_allowed_destination_image(std::size_t idx, image::_internal_image& picture,
                                        const std::function<void(int, int)>& filled) const;

    // A new pair with its destination on its source; returns its index.
    std::size_t add_source(const _ch& p);
    // Moves pair idx's source, and its destination with it, to p.
    void set_source(std::size_t idx, const _ch& p);
    void set_destination(std::size_t idx, const _ch& p);
    // Later pairs move down by one index.
    void remove_pair(std::size_t idx);

private:
    // The side of the square of the chroma plane a picture covers.
    static constexpr float kViewSize = 1.2f;

    std::vector<_ch> m_sources;
    std::vector<_ch> m_destinations;
    float m_view_size = kViewSize;
};

}  // namespace vov::ccol
