#include "vivirovar/common_driver.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "vivirovar/intl/gettext.h"
#include "zuzivu/throwif.h"

namespace vov::common_driver {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/common_driver";
constexpr int kConflictLine = 181;

using pool_map = std::map<std::string, _common_pool*>;

// Plain pointer, zero before the first use, and its lock: both constant-
// initialised, so they are valid whatever the order in which other units'
// static objects are built. Front ends on several threads look pools up
// at once, and the first look-up of an id adds its pool.
pool_map* _pools = nullptr;
std::mutex _pools_mutex;

void destroy_pools() {
    pool_map* pools = nullptr;
    {
        const std::lock_guard<std::mutex> lock(_pools_mutex);
        pools = _pools;
        _pools = nullptr;
    }
    if (!pools) return;
    for (auto& entry : *pools) {
        delete entry.second;
        entry.second = nullptr;
    }
    delete pools;
}

_common_pool* _get_pool(const std::string& id) {
    const std::lock_guard<std::mutex> lock(_pools_mutex);
    if (!_pools) {
        _pools = new pool_map;
        // Registered when the map comes into being, so the clean-up runs
        // before the destruction of every static object that existed at that
        // moment: members may still use them in their destructors.
        std::atexit(destroy_pools);
    }
    _common_pool*& pool = (*_pools)[id];
    if (!pool) pool = new _common_pool;
    return pool;
}

// The keys under which a pool holds a member: its name and its aliases.
struct _keys {
    std::string name;
    std::set<std::string> aliases;
};

_keys keys_of(const _common_subdriver& member) {
#ifdef VOV_PLUGIN_BUILD
    return {member.name(), member.aliases()};
#else
    const configuration::_config_node schema = member.get_schema();
    return {schema.name(), schema.aliases()};
#endif
}

}  // namespace

_common_subdriver::~_common_subdriver() = default;

#ifdef VOV_PLUGIN_BUILD
const std::set<std::string>& _common_subdriver::aliases() const { return m_aliases; }
#endif

_common_pool::~_common_pool() {
    for (_common_subdriver* member : members_) delete member;
    members_.clear();
}

_common_subdriver* _common_pool::find_subdriver(const std::string& key) const {
    for (_common_subdriver* member : members_) {
        const _keys keys = keys_of(*member);
        if (keys.name == key || keys.aliases.count(key) != 0) return member;
    }
    return nullptr;
}

bool _common_pool::subdriver_conflicts(const _common_subdriver& candidate) const {
    const _keys keys = keys_of(candidate);
    if (find_subdriver(keys.name)) return true;
    for (const std::string& alias : keys.aliases)
        if (find_subdriver(alias)) return true;
    return false;
}

void _common_pool::register_subdriver(_common_subdriver* subdriver) {
    if (!subdriver) return;
    std::unique_ptr<_common_subdriver> owned(subdriver);
    const std::string name = keys_of(*owned).name;
    if (subdriver_conflicts(*owned)) {
        owned.reset();
        brxthrowif_impl<_brxerror_logic>(
            kSource, kConflictLine,
            utils::_mformat(intl::_dgettext(G_CORE_DOMAIN)
                                .tr("Subdriver pool: subdriver ''{0}'' conflicts with already "
                                    "registered or aliased one")) %
                name);
    }
    members_.push_back(owned.get());
    owned.release();
}

_common_driver::_common_driver() = default;

_common_driver::_common_driver(const _common_driver&) : _common_driver() {}

// The id is the class's, not the object's: both sides keep their own.
_common_driver& _common_driver::operator=(const _common_driver&) { return *this; }

std::string _common_driver::driver_id() const { return std::string(); }

_common_driver::~_common_driver() = default;

_common_pool* _common_driver::pool() const {
    // Written once, before any thread reads it: call_once publishes the id
    // to every caller that returns from it.
    std::call_once(id_taken_, [this] { id_ = driver_id(); });
    return _get_pool(id_);
}

void _common_driver::register_subdriver(const std::string& pool_id, _common_subdriver* subdriver) {
    std::unique_ptr<_common_subdriver> owned(subdriver);
    _common_pool* pool = _get_pool(pool_id);
    pool->register_subdriver(owned.release());
}

}  // namespace vov::common_driver
