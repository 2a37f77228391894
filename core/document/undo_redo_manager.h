#pragma once
// The edit history of the open document: every image state the user has
// produced and every operation that produced one, each on an undo and a
// redo list.
//
// Undo lists are oldest first and end with the current state (and the
// operation that made it); redo lists receive undone entries at their end,
// so their last entry is the next to redo. Each list keeps at most 257
// entries (256 steps besides the current state), dropping its oldest. Only
// the current state is resident; every other one waits in its swap file, and
// walking several steps reads back only the state that becomes current.
//
//   manager->push_image(result);        // the manager owns it from here
//   manager->push_operation(op);        // a plain copy is kept
//   manager->undo_to_pos(3);            // on the worker thread
//
// A state that cannot be read back, or a current state whose swap file
// cannot be written, leaves the history as it was, with the old current
// state resident.

#include <list>

#include <QString>

#include "core/records/operation_ui.h"

class _historic_image;

class _undo_redo_manager {
public:
    using e_operation_type = _operation_ui::e_operation_type;

    // A new, empty manager; the caller owns it.
    static _undo_redo_manager* create();

    _undo_redo_manager() = default;
    virtual ~_undo_redo_manager();
    _undo_redo_manager(const _undo_redo_manager&) = delete;
    _undo_redo_manager& operator=(const _undo_redo_manager&) = delete;

    // Makes image (taken over) the current state: it stays resident and its
    // swap file is written on a thread of its own (unless the file holds it
    // already or is being written), the previous current state is released
    // once its own swap file is complete, the redo states are deleted and
    // the freed memory goes back to the system (freed_memory.h). Pushing the
    // current state again does nothing. When the previous state's swap file
    // cannot be written (its write failed and fails again) nothing changes
    // and the image stays the caller's.
    void push_image(_historic_image* image);
    // Keeps a plain copy of op (what a derived class adds is not kept) and
    // deletes the operations on the redo list.
    void push_operation(const _operation_ui& op);

    // One step back (needs can_undo()) or forward.
    void undo();
    void redo();
    // n steps back (n < get_undo_count()) or forward at once.
    void undo_to_pos(size_t n);
    void redo_to_pos(size_t n);
    // Deletes every operation and state; current becomes null.
    void release();

    // The last state of the undo list; null when the history is empty.
    _historic_image* get_current() const { return m_images.undo.empty() ? nullptr : m_images.undo.back(); }
    size_t get_undo_count() const { return m_images.undo.size(); }
    size_t get_redo_count() const { return m_images.redo.size(); }
    bool can_undo() const { return m_images.undo.size() >= 2; }
    bool can_redo() const { return !m_images.redo.empty(); }
    bool find(_historic_image* image) const;

    // Types of the last operation of a list (0 when empty) or of the i-th
    // from its first entry.
    e_operation_type get_undo_operation() const;
    e_operation_type get_redo_operation() const;
    e_operation_type get_undo_operation(size_t i) const;
    e_operation_type get_redo_operation(size_t i) const;
    // Display names (translated type names) of the same.
    QString get_undo_tip() const;
    QString get_redo_tip() const;
    QString get_undo_tip(size_t i) const;
    QString get_redo_tip(size_t i) const;
    QString get_undo_operation_description() const;
    QString get_redo_operation_description() const;
    QString get_undo_operation_description(size_t i) const;
    QString get_redo_operation_description(size_t i) const;
    // The recipe text of the i-th operation of the undo list, oldest first;
    // empty when i is out of range.
    QString get_operation_recipe(size_t i) const;

    // Indexed queries out of range and description queries on an empty list
    // throw std::runtime_error "Can't find at pos".

private:
    template <class T>
    struct _history {
        std::list<T*> undo;
        std::list<T*> redo;
        size_t limit = 256;
    };

    template <class T>
    static void bounded_append(_history<T>& history, T* entry);
    template <class T>
    static void clear_list(std::list<T*>& list);
    // Makes `target` current: the old one's swap file completed, the target
    // read back, then the old one released.
    void make_current(_historic_image* target);
    static const _operation_ui& at(const std::list<_operation_ui*>& list, size_t i);
    static const _operation_ui& last(const std::list<_operation_ui*>& list);

    _history<_historic_image> m_images;
    _history<_operation_ui> m_operations;
};
