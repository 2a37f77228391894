/*
 * Samples channel curves into tables and keeps the last kSampledCurvesKept of them in one
 * mutex-guarded list, the one used most recently first. sampled_curve turns the record into a
 * _curve_key and asks the list for it. On a miss it samples the curve outside the lock and passes
 * the table to keep, which looks again for a table another thread kept meanwhile.
 */
#include "vivirovar/cmss/sampled_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

#include "vivirovar/cmss/elem_mdcurves.h"

namespace vov::cmss {

namespace {

// What tells a sampled table from another: the direction and the bits of
// what the record's kind reads.
struct _curve_key {
    bool backward;
    std::int32_t kind;
    float parameters[7];
    std::vector<float> table;

    // Every record that is_identity_curve accepts becomes IDENTITY, so identity records of any
    // kind share one key; the table is copied only for TABLE records.
    _curve_key(const _1dcurve& c, bool back)
        : backward(back), kind(is_identity_curve(c) ? _1dcurve::IDENTITY : c.kind),
          parameters{c.g, c.a, c.b, c.e, c.c, c.f, c.d} {
        if (kind == _1dcurve::TABLE) table = c.table;
    }

    bool operator==(const _curve_key& o) const {
        if (backward != o.backward || kind != o.kind) return false;
        if (kind == _1dcurve::TABLE)
            return table.size() == o.table.size() &&
                   std::memcmp(table.data(), o.table.data(), table.size() * sizeof(float)) == 0;
        if (kind != _1dcurve::PARAMETRIC) return true;
        // The comparison is bitwise, so parameters of +0 and -0 differ; kinds other than TABLE and
        // PARAMETRIC compare on direction and kind alone.
        return std::memcmp(parameters, o.parameters, sizeof parameters) == 0;
    }
};

struct _kept_curve {
    _curve_key key;
    std::shared_ptr<const _sampled_curve> table;
};

// The kept tables, the one used last first.
class _kept_curves {
public:
    std::shared_ptr<const _sampled_curve> find(const _curve_key& key) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_kept.begin(), m_kept.end(),
                                     [&key](const _kept_curve& k) { return k.key == key; });
        if (it == m_kept.end()) return nullptr;
        // Moves the hit to the front and keeps the others' order, so the back is always the one
        // used longest ago.
        std::rotate(m_kept.begin(), it, it + 1);
        return m_kept.front().table;
    }

    // Keeps table for key, unless another thread kept one meanwhile: the
    // table kept is returned.
    std::shared_ptr<const _sampled_curve> keep(_curve_key key,
                                               std::shared_ptr<const _sampled_curve> table) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const _kept_curve& k : m_kept)
            if (k.key == key) return k.table;
        // When the list is full, the entry at the back, used longest ago, is dropped.
        if (m_kept.size() == kSampledCurvesKept) m_kept.pop_back();
        m_kept.insert(m_kept.begin(), _kept_curve{std::move(key), table});
        return table;
    }

private:
    std::mutex m_mutex;
    std::vector<_kept_curve> m_kept;
};

_kept_curves& kept_curves() {
    static _kept_curves kept;
    return kept;
}

}  // namespace

_sampled_curve::_sampled_curve(std::vector<float> v) : values(std::move(v)), identity(true) {
    for (std::size_t j = 0; j < values.size() && identity; ++j)
        identity = std::fabs(static_cast<float>(j) - values[j] * 65535.0f) <= 0.5f;
}

std::shared_ptr<const _sampled_curve> sampled_curve(const _1dcurve& record,
                                                    const elem_mdcurves::_1d_basic& curve,
                                                    bool backward) {
    _curve_key key(record, backward);
    if (auto kept = kept_curves().find(key)) return kept;
    std::vector<float> values(elem_mdcurves::TABLE_SIZE);
    for (std::size_t j = 0; j < values.size(); ++j) {
        const float x = static_cast<float>(j) / 65535.0f;
        values[j] = backward ? curve.backward(x) : curve.forward(x);
    }
    return kept_curves().keep(std::move(key), std::make_shared<const _sampled_curve>(std::move(values)));
}

}  // namespace vov::cmss
