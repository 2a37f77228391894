#pragma once
// The registry of named drivers, in the plug-in's build.
//
// As in the editor's library, format factories live in process-wide pools,
// one per pool id ("input_driver", "output_driver"), found by name or alias
// in registration order, owned by their pool until the process exits. Here a
// member names and describes itself and declares its options into a token
// configuration node instead of handing out a schema:
//
//   _common_driver::register_subdriver("input_driver", new my_factory);
//   member->register_parameters(format_node);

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
    // The key under which the pool holds the member.
    virtual std::string name() const = 0;
    virtual std::string description() const = 0;
    // Further keys; empty unless a subclass fills the field.
    virtual const std::set<std::string>& aliases() const;
    // Declares the member's own options into the node.
    virtual void register_parameters(configuration::_config_node& node) const = 0;

protected:
    std::set<std::string> m_aliases;
};

class _common_pool {
public:
    _common_pool() = default;
    _common_pool(const _common_pool&) = delete;
    _common_pool& operator=(const _common_pool&) = delete;
    // Deletes the members in registration order.
    ~_common_pool();

    // The member whose name or alias equals the key, or null.
    _common_subdriver* find_subdriver(const std::string& key) const;
    // Takes the subdriver over: appends it, or deletes it and throws
    // _brxerror_logic when its name or an alias is already a key here.
    void register_subdriver(_common_subdriver* subdriver);

    // The members in registration order.
    const std::vector<_common_subdriver*>& members() const { return m_members; }

private:
    std::vector<_common_subdriver*> m_members;
};

// Base of every registry front end: a subclass names its pool in driver_id().
class _common_driver {
public:
    _common_driver();
    virtual std::string driver_id() const;
    virtual ~_common_driver();

    // This front end's pool, created when needed; never null.
    _common_pool* pool() const;

    // Hands an owned subdriver to the pool of the id (created when needed).
    static void register_subdriver(const std::string& pool_id, _common_subdriver* subdriver);
};

}  // namespace vov::common_driver
