/*
 * Keeps process-wide pools of subdrivers, one per pool id, each created by get_pool on its first
 * request and deleted with its members by an exit handler. A front end finds its pool through the
 * id its driver_id() returns. The static register_subdriver hands a subdriver to the pool of a
 * given id. The pool takes ownership, rejects a name or alias that is already a key, and answers
 * lookups with the first match in registration order.
 */
#include "vivirovar/common_driver.h"

#include <cstdlib>
#include <map>
#include <memory>

#include "vivirovar/intl/gettext.h"
#include "zuzivu/throwif.h"

namespace vov::common_driver {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/common_driver";

using pool_map = std::map<std::string, _common_pool*>;

// Plain pointer, zero before the first use: constant-initialised, so it is
// valid whatever the order in which other units' static objects are built.
pool_map* g_pools = nullptr;

void destroy_pools() {
    // The global is cleared before anything is deleted, so a get_pool call after this point builds
    // a new map instead of reaching freed memory.
    pool_map* pools = g_pools;
    g_pools = nullptr;
    if (!pools) return;
    for (auto& entry : *pools) delete entry.second;
    delete pools;
}

_common_pool* get_pool(const std::string& id) {
    if (!g_pools) {
        g_pools = new pool_map;
        // Registered when the map comes into being, so the members go before
        // every static object that existed at that moment.
        std::atexit(destroy_pools);
    }
    // For a new id, operator[] inserts a null entry that the next line fills, so every later call
    // with the same id returns the same pool.
    _common_pool*& pool = (*g_pools)[id];
    if (!pool) pool = new _common_pool;
    return pool;
}

}  // namespace

_common_subdriver::~_common_subdriver() = default;

const std::set<std::string>& _common_subdriver::aliases() const { return m_aliases; }

_common_pool::~_common_pool() {
    for (_common_subdriver* member : m_members) delete member;
}

_common_subdriver* _common_pool::find_subdriver(const std::string& key) const {
    for (_common_subdriver* member : m_members)
        if (member->name() == key || member->aliases().count(key) != 0) return member;
    return nullptr;
}

void _common_pool::register_subdriver(_common_subdriver* subdriver) {
    if (!subdriver) return;
    // Owned from here on, so the subdriver is deleted if name(), aliases() or a lookup throws.
    std::unique_ptr<_common_subdriver> owned(subdriver);
    const std::string name = owned->name();
    bool conflicts = find_subdriver(name) != nullptr;
    for (const std::string& alias : owned->aliases())
        conflicts = conflicts || find_subdriver(alias);
    if (conflicts) {
        owned.reset();
        brxthrowif_impl<_brxerror_logic>(
            kSource, __LINE__,
            utils::_mformat(intl::_dgettext(G_CORE_DOMAIN)
                                .tr("Subdriver pool: subdriver ''{0}'' conflicts with already "
                                    "registered or aliased one")) %
                name);
    }
    // Reserving first means any allocation failure happens while owned still holds the subdriver,
    // and the push_back that follows cannot fail between release and storing.
    m_members.reserve(m_members.size() + 1);
    m_members.push_back(owned.release());
}

_common_driver::_common_driver() = default;

std::string _common_driver::driver_id() const { return std::string(); }

_common_driver::~_common_driver() = default;

_common_pool* _common_driver::pool() const { return get_pool(driver_id()); }

void _common_driver::register_subdriver(const std::string& pool_id, _common_subdriver* subdriver) {
    // Owned until the pool takes it, so the subdriver is not leaked if creating the pool throws.
    std::unique_ptr<_common_subdriver> owned(subdriver);
    get_pool(pool_id)->register_subdriver(owned.release());
}

}  // namespace vov::common_driver
