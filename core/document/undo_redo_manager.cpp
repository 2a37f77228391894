/*
 * Keeps two pairs of undo and redo lists, one of image states and one of operation copies, and
 * owns every entry: an entry is deleted when it is trimmed, when its list is cleared or when the
 * manager is destroyed. The current state is the last entry of the image undo list. push_image and
 * make_current store the outgoing state to its swap file and release its internal image, so that
 * only the current state stays resident. undo_to_pos and redo_to_pos move n entries between the
 * lists of both pairs. The operation lists may be shorter than the image lists, so they move only
 * as many entries as they hold. The indexed and description queries throw "Can't find at pos" for
 * a missing entry.
 */
#include "core/document/undo_redo_manager.h"

#include <iterator>
#include <memory>
#include <stdexcept>

#include "core/document/freed_memory.h"
#include "core/document/historic_image.h"

namespace {

constexpr const char* kNotFound = "Can't find at pos";

}  // namespace

_undo_redo_manager* _undo_redo_manager::create() { return new _undo_redo_manager(); }

_undo_redo_manager::~_undo_redo_manager() { release(); }

template <class T>
void _undo_redo_manager::bounded_append(_history<T>& history, T* entry) {
    // The oldest entry is dropped only when the list already holds more than the limit, so a list
    // can grow to limit + 1 entries. With a limit of 3, a list of 4 drops one entry and is back to
    // 4 after the push.
    if (history.undo.size() > history.limit) {
        delete history.undo.front();
        history.undo.pop_front();
    }
    history.undo.push_back(entry);
}

template <class T>
void _undo_redo_manager::clear_list(std::list<T*>& list) {
    for (T* entry : list) delete entry;
    list.clear();
}

void _undo_redo_manager::push_image(_historic_image* image) {
    _historic_image* const current = get_current();
    // Pushing the current state again changes nothing.
    if (current == image) return;
    // The state that leaves memory is in its swap file before anything
    // changes (mostly written while it was shown); the new one is written
    // while it is shown.
    if (current) current->store();
    image->store_later();
    if (current) current->release_internal_image();
    // A new state discards the whole redo branch and deletes its entries.
    clear_list(m_images.redo);
    bounded_append(m_images, image);
    give_back_freed_memory();
}

void _undo_redo_manager::push_operation(const _operation_ui& op) {
    auto copy = std::make_unique<_operation_ui>(op.get_type());
    *copy = op;  // the base part only
    clear_list(m_operations.redo);
    bounded_append(m_operations, copy.release());
}

void _undo_redo_manager::make_current(_historic_image* target) {
    _historic_image* const current = get_current();
    // A null target, or the current state itself, leaves everything as it is.
    if (!target || target == current) return;  // resident already
    if (current) current->store();
    try {
        target->restore();
    } catch (...) {
        // Read but not shown (the display failed or was cancelled): back to
        // its swap file, so that only the current state stays in memory.
        target->release_internal_image();
        throw;
    }
    // The outgoing state is released only after the target has been read, so a failed restore
    // still leaves the old state resident.
    if (current) current->release_internal_image();
}

void _undo_redo_manager::undo() { undo_to_pos(1); }

void _undo_redo_manager::redo() { redo_to_pos(1); }

void _undo_redo_manager::undo_to_pos(size_t n) {
    // The state that will be current, read back before the lists change.
    if (n >= m_images.undo.size()) n = m_images.undo.empty() ? 0 : m_images.undo.size() - 1;
    if (n == 0) return;
    // n = 1 picks the second-to-last state, the one before the current state.
    make_current(*std::prev(m_images.undo.end(), std::ptrdiff_t(n) + 1));
    // The image undo list can hold one more entry than the operation list, so operations move only
    // while any are left.
    for (size_t k = 0; k < n && !m_operations.undo.empty(); ++k) {
        m_operations.redo.push_back(m_operations.undo.back());
        m_operations.undo.pop_back();
    }
    for (size_t k = 0; k < n; ++k) {
        m_images.redo.push_back(m_images.undo.back());
        m_images.undo.pop_back();
    }
}

void _undo_redo_manager::redo_to_pos(size_t n) {
    if (n > m_images.redo.size()) n = m_images.redo.size();
    if (n == 0) return;
    // Undo appends the newest state to the redo list first, so the state one step ahead is the
    // last entry of that list, and n = 1 picks it.
    make_current(*std::prev(m_images.redo.end(), std::ptrdiff_t(n)));
    for (size_t k = 0; k < n && !m_operations.redo.empty(); ++k) {
        _operation_ui* op = m_operations.redo.back();
        m_operations.redo.pop_back();
        // bounded_append may drop the oldest undo entry, so redoing after the lists are full
        // deletes entries from the far end.
        bounded_append(m_operations, op);
    }
    for (size_t k = 0; k < n; ++k) {
        _historic_image* image = m_images.redo.back();
        m_images.redo.pop_back();
        bounded_append(m_images, image);
    }
}

void _undo_redo_manager::release() {
    clear_list(m_operations.undo);
    clear_list(m_operations.redo);
    clear_list(m_images.undo);
    clear_list(m_images.redo);
}

bool _undo_redo_manager::find(_historic_image* image) const {
    // A linear search through both image lists; only the pointer is compared.
    for (const auto* list : {&m_images.undo, &m_images.redo})
        for (const _historic_image* entry : *list)
            if (entry == image) return true;
    return false;
}

const _operation_ui& _undo_redo_manager::at(const std::list<_operation_ui*>& list, size_t i) {
    // Indexes count from the front of the list, the oldest entry.
    if (i >= list.size()) throw std::runtime_error(kNotFound);
    return **std::next(list.begin(), std::ptrdiff_t(i));
}

const _operation_ui& _undo_redo_manager::last(const std::list<_operation_ui*>& list) {
    if (list.empty()) throw std::runtime_error(kNotFound);
    return *list.back();
}

_undo_redo_manager::e_operation_type _undo_redo_manager::get_undo_operation() const {
    // An empty list gives the type whose value is zero.
    return m_operations.undo.empty() ? e_operation_type(0) : m_operations.undo.back()->get_type();
}

_undo_redo_manager::e_operation_type _undo_redo_manager::get_redo_operation() const {
    return m_operations.redo.empty() ? e_operation_type(0) : m_operations.redo.back()->get_type();
}

_undo_redo_manager::e_operation_type _undo_redo_manager::get_undo_operation(size_t i) const {
    return at(m_operations.undo, i).get_type();
}

_undo_redo_manager::e_operation_type _undo_redo_manager::get_redo_operation(size_t i) const {
    return at(m_operations.redo, i).get_type();
}

// Callers ask for the tips only when there is an operation; an empty list
// answers an empty text.
QString _undo_redo_manager::get_undo_tip() const {
    return m_operations.undo.empty() ? QString() : m_operations.undo.back()->get_name();
}

QString _undo_redo_manager::get_redo_tip() const {
    return m_operations.redo.empty() ? QString() : m_operations.redo.back()->get_name();
}

QString _undo_redo_manager::get_undo_tip(size_t i) const {
    return at(m_operations.undo, i).get_name();
}

QString _undo_redo_manager::get_redo_tip(size_t i) const {
    return at(m_operations.redo, i).get_name();
}

QString _undo_redo_manager::get_undo_operation_description() const {
    return last(m_operations.undo).get_description();
}

QString _undo_redo_manager::get_redo_operation_description() const {
    return last(m_operations.redo).get_description();
}

QString _undo_redo_manager::get_undo_operation_description(size_t i) const {
    return at(m_operations.undo, i).get_description();
}

QString _undo_redo_manager::get_redo_operation_description(size_t i) const {
    return at(m_operations.redo, i).get_description();
}

QString _undo_redo_manager::get_operation_recipe(size_t i) const {
    // Unlike at, an index past the end gives an empty text instead of throwing.
    if (i >= m_operations.undo.size()) return QString();
    return (*std::next(m_operations.undo.begin(), std::ptrdiff_t(i)))->getRecipe();
}
