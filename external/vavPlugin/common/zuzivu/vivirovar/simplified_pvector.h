#pragma once
// A vector of owned pointers with deep copies: the holder of a
// configuration node's subnodes.
//
//   _simplified_pvector<_config_node> nodes;
//   nodes.push_back(new _config_node(...));   // the vector owns it
//   _simplified_pvector<_config_node> copy(nodes);   // new copies of every node
//
// at() beyond the size raises std::out_of_range. Copies are made with T's
// copy constructor and deleted through T's (virtual) destructor. Assigning a
// vector to itself leaves it as it is.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace vov::configuration {

template <class T>
class _simplified_pvector {
public:
    _simplified_pvector() = default;
    _simplified_pvector(const _simplified_pvector& other) {
        m_items.reserve(other.m_items.size());
        for (const T* item : other.m_items) push_back(std::make_unique<T>(*item));
    }
    _simplified_pvector(_simplified_pvector&& other) noexcept : m_items(std::move(other.m_items)) {
        other.m_items.clear();
    }
    _simplified_pvector& operator=(const _simplified_pvector& other) {
        if (this != &other) {
            _simplified_pvector copy(other);
            swap(copy);
        }
        return *this;
    }
    _simplified_pvector& operator=(_simplified_pvector&& other) noexcept {
        if (this != &other) {
            clear();
            m_items.swap(other.m_items);
        }
        return *this;
    }
    ~_simplified_pvector() { clear(); }

    std::size_t size() const { return m_items.size(); }
    T& at(std::size_t i) { return *m_items.at(i); }
    const T& at(std::size_t i) const { return *m_items.at(i); }

    // Takes ownership (also when growing the vector fails).
    void push_back(T* item) { push_back(std::unique_ptr<T>(item)); }
    void push_back(std::unique_ptr<T> item) {
        // The item stays owned by `item` until the vector holds it.
        m_items.push_back(item.get());
        item.release();
    }

    void clear() {
        std::vector<T*> items;
        items.swap(m_items);
        for (T* item : items) delete item;
    }

    void swap(_simplified_pvector& other) noexcept { m_items.swap(other.m_items); }

private:
    std::vector<T*> m_items;
};

}  // namespace vov::configuration
