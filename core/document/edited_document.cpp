/*
 * Wraps an owned undo/redo manager with the document's bookkeeping: file names, last save
 * parameters, the history read from the current state's image, and a clean serial. States and
 * operations pass straight to the manager. Modification is judged by comparing the current state's
 * serial with m_clean, so undoing or redoing back to the saved state needs no extra tracking.
 * Saving takes two calls: prepareSave() builds the parameters and, for VAV, writes the history
 * entry; saved() records the result.
 */
#include "core/document/edited_document.h"

#include "core/document/historic_image.h"
#include "core/document/history_ex.h"
#include "core/records/operation_ui.h"
#include "core/files/supported_file_formats.h"
#include "core/document/undo_redo_manager.h"

_edited_document::_edited_document() : m_undo(_undo_redo_manager::create()) {}

_edited_document::~_edited_document() = default;

_historic_image* _edited_document::current() const { return m_undo->get_current(); }

bool _edited_document::isModified() const {
    const _historic_image* state = current();
    // Serials start at 1, so an m_clean of 0 matches no state and a document that was never saved
    // reads as modified.
    return state && state->serial() != m_clean;
}

void _edited_document::setModified(bool modified) {
    const _historic_image* state = current();
    // false pins the current serial as clean. true clears the mark only when the document is
    // unmodified; an already modified document keeps m_clean, so undoing back to the saved state
    // still reads as unmodified.
    if (!modified)
        m_clean = state ? state->serial() : 0;
    else if (!isModified())
        m_clean = 0;
}

void _edited_document::pushState(_historic_image* state) { m_undo->push_image(state); }

void _edited_document::pushOperation(const _operation_ui& op) { m_undo->push_operation(op); }

size_t _edited_document::stepsBack() const {
    const size_t states = m_undo->get_undo_count();
    // The undo count includes the first state, which undo cannot leave. For example, 3 counted
    // states give 2 steps back; a count of 0 gives 0 instead of wrapping around.
    return states > 0 ? states - 1 : 0;
}

size_t _edited_document::stepsForward() const { return m_undo->get_redo_count(); }

void _edited_document::releaseStates() { m_undo->release(); }

QStringList _edited_document::recipes() const {
    QStringList recipes;
    // When can_undo() is false the list stays empty, whatever get_undo_count() reports.
    if (!m_undo->can_undo()) return recipes;
    for (size_t i = 0; i < m_undo->get_undo_count(); ++i) {
        const QString recipe = m_undo->get_operation_recipe(i);
        if (!recipe.isEmpty()) recipes << recipe;
    }
    return recipes;
}

vov::configuration::_config_params _edited_document::prepareSave(
    const QString& path, const vov::configuration::_config_params& settings) {
    vov::configuration::_config_params params = settings;
    // Overwrites any "file" entry that settings carried.
    params.set_string("file", path.toStdWString());
    if (params.has_string("format")) {
        _supported_file_formats formats(FA_ANY, FT_NONE);
        // A save that fails leaves this entry in the state's image under the
        // document's key, which the next save replaces.
        if (formats.get_type(QString::fromStdWString(params.get_string("format"))) == FT_VAV)
            _history_ex::saveOperationsHistory(current(), recipes(), m_history_key);
    }
    return params;
}

void _edited_document::saved(const QString& path, const vov::configuration::_config_params& params) {
    m_save_params = params;
    m_current_file = path;
    setModified(false);
    m_saved_file = path;
    // Reread after the write, so m_history includes the entry that prepareSave() put into the
    // image.
    m_history = _history_ex::readOperationsHistory(current());
}

void _edited_document::restartHistory() {
    // With no key, the next VAV save writes a new entry for this document instead of replacing an
    // earlier one.
    m_history_key.clear();
    m_history = _history_ex::readOperationsHistory(current());
}

void _edited_document::close() {
    m_undo->release();
    m_current_file.clear();
    m_saved_file.clear();
    m_clean = 0;
    m_save_params = vov::configuration::_config_params();
    m_history = vov::image::_meta_collection();
    m_history_key.clear();
}
