#pragma once
// The registry of named drivers.
//
// Format factories and transformations live in process-wide pools, one per
// pool id ("input_driver", "output_driver", "transformation_driver"). A
// member is a _common_subdriver found by the name of its schema or by any of
// the schema's aliases; look-ups are exact and case-sensitive and walk the
// members in registration order.
//
// The plug-in's build (VOV_PLUGIN_BUILD) shares the pools; only its members
// differ: each names and describes itself and declares its options into a
// token configuration node, its keys being name() and aliases().
//
//   _common_driver::register_subdriver("input_driver", new my_factory);
//   _common_subdriver* s = my_front_end.pool()->find_subdriver("tiff");
//
// A pool owns every subdriver handed to it: a refused one (its name or an
// alias already taken) is deleted at once; accepted members live until the
// process exits, when they are deleted pool by pool in ascending id order
// and, within a pool, in registration order. Registration is meant for the
// library's start-up on one thread; afterwards pools are only read. Finding
// a pool is safe from any number of threads at once, also for a front end
// that none of them has used yet (its id and its pool are then made once).

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "vivirovar/config_node.h"

namespace vov::common_driver {

// A member of a pool. Concrete members also derive from the interface of
// their role, reached by dynamic_cast.
class _common_subdriver {
public:
    virtual ~_common_subdriver();
#ifdef VOV_PLUGIN_BUILD
    // The key under which the pool holds the member.
    virtual std::string name() const = 0;
    virtual std::string description() const = 0;
    // Further keys; empty unless a subclass fills the field.
    virtual const std::set<std::string>& aliases() const;
    // Declares the member's own options into the node.
    virtual void register_parameters(configuration::_config_node& node) const = 0;

protected:
    std::set<std::string> m_aliases;
#else
    // The option schema; its name and aliases are the member's keys.
    virtual configuration::_config_node get_schema() const = 0;
#endif
};

class _common_pool {
public:
    _common_pool() = default;
    _common_pool(const _common_pool&) = delete;
    _common_pool& operator=(const _common_pool&) = delete;
    // Deletes the members in registration order.
    ~_common_pool();

    // The member whose schema name or alias equals the key, or null.
    _common_subdriver* find_subdriver(const std::string& key) const;
    // Whether the candidate's name or one of its aliases is already a key here.
    bool subdriver_conflicts(const _common_subdriver& candidate) const;
    // Takes the subdriver over: appends it, or deletes it and throws
    // _brxerror_logic when one of its keys is taken.
    void register_subdriver(_common_subdriver* subdriver);

    // The members in registration order.
    const std::vector<_common_subdriver*>& members() const { return members_; }

private:
    std::vector<_common_subdriver*> members_;
};

// Base of every registry front end: a subclass names its pool in driver_id().
class _common_driver {
public:
    _common_driver();
    // A copy reads its id from driver_id() again on its first pool().
    _common_driver(const _common_driver&);
    _common_driver& operator=(const _common_driver&);
    virtual std::string driver_id() const;
    virtual ~_common_driver();

    // This front end's pool, created when needed; never null. The first call
    // takes the id from driver_id() and keeps it; threads that call at once
    // wait for that one to finish.
    _common_pool* pool() const;

    // Hands an owned subdriver to the pool of the id (created when needed).
    static void register_subdriver(const std::string& pool_id, _common_subdriver* subdriver);

private:
    mutable std::once_flag id_taken_;
    mutable std::string id_;
};

}  // namespace vov::common_driver
