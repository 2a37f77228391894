#pragma once
// The edited document: its image states with their undo and redo, the file
// it came from and was last saved to, the modified flag, the save settings
// and the "Operations History" read from its image.
//
// The main window keeps one and shows it; the operation dialogs, the merge
// and batch front ends and the recipes reach the same one through the
// window's document():
//
//   _edited_document doc;
//   doc.pushState(loaded);                  // the document takes the state
//   doc.setCurrentFileName(path);
//   doc.restartHistory();                   // a newly opened document
//   ...
//   doc.setModified(false);                 // the file holds this state
//   ...
//   doc.pushState(result);                  // one undo step: the state ...
//   doc.pushOperation(op);                  // ... and the operation that made it
//   doc.isModified();                       // true, until undone or saved
//   ...
//   const auto params = doc.prepareSave(path, format);   // for the save task
//   doc.saved(path, params);                // once the file is written
//   doc.close();                            // empty again
//
// The document asks nothing and shows nothing; the window keeps its title
// and menus in step with it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <QString>
#include <QStringList>

#include "vivirovar/config_params.h"
#include "vivirovar/meta_collection.h"

class _historic_image;
class _operation_ui;
class _undo_redo_manager;

class _edited_document {
public:
    _edited_document();
    ~_edited_document();
    _edited_document(const _edited_document&) = delete;
    _edited_document& operator=(const _edited_document&) = delete;

    // ---- the states
    _undo_redo_manager* undoManager() const { return m_undo.get(); }
    // The current state; null while the document is empty.
    _historic_image* current() const;
    bool isEmpty() const { return current() == nullptr; }
    // Makes `state` (taken over) the current state; see _undo_redo_manager.
    void pushState(_historic_image* state);
    // The operation that made the state pushed last.
    void pushOperation(const _operation_ui& op);
    // How many steps undo can take back from the current state (the first
    // state stays), and redo forward.
    size_t stepsBack() const;
    size_t stepsForward() const;
    // Drops every state and operation; the file names and settings stay.
    void releaseStates();
    // The recipes of the operations that made the states up to the current
    // one, oldest first; those without a recipe are left out.
    QStringList recipes() const;

    // ---- the files
    // The name the document goes by: the opened or last saved file, or the
    // name given to a merge or a paste; empty without a document.
    const QString& currentFileName() const { return m_current_file; }
    void setCurrentFileName(const QString& path) { m_current_file = path; }
    // The file last saved to; empty until the document is saved.
    const QString& savedFileName() const { return m_saved_file; }
    void setSavedFileName(const QString& path) { m_saved_file = path; }
    // Whether the current state differs from the one the file holds (the
    // one last opened or saved): an edit makes the document modified, undoing
    // back to that state makes it unmodified again, and so does redoing back
    // to it. A document never saved (a merge, a paste) is modified.
    bool isModified() const;
    // false: the current state is the one the file holds. true: the file
    // holds none of the states, unless the current one differs already.
    void setModified(bool modified);

    // ---- the save settings
    // The output driver's parameters of the last save that wrote its file
    // ("format", the driver's own and "file"). Empty until then.
    const vov::configuration::_config_params& saveParameters() const { return m_save_params; }
    // The parameters for writing the current state to `path` in the format
    // and with the options of `settings` ("format" and the driver's own):
    // those with "file" set to `path`. For a VAV file this document's entry
    // of the operations history is written into the state's image first.
    // The document's own settings stay as they are until saved().
    vov::configuration::_config_params prepareSave(const QString& path,
                                                   const vov::configuration::_config_params& settings);
    // After the save with `params` (from prepareSave) wrote `path`: the
    // document goes by that name, keeps those settings for the next save, is
    // unmodified and rereads its history. A save that did not write its file
    // changes none of this.
    void saved(const QString& path, const vov::configuration::_config_params& params);

    // ---- the operations history
    // The "Operations History" block of the current state's image.
    const vov::image::_meta_collection& operationsHistory() const { return m_history; }
    // A document new to this window (opened, merged, pasted): its history as
    // its image has it, and no entry of its own yet.
    void restartHistory();

    // Empties the document: no states, no file names, unmodified, no save
    // settings and no history.
    void close();

private:
    std::unique_ptr<_undo_redo_manager> m_undo;
    QString m_current_file;
    QString m_saved_file;
    // The serial of the state the file holds; 0 for none.
    std::uint64_t m_clean = 0;
    vov::configuration::_config_params m_save_params;
    vov::image::_meta_collection m_history;
    // The time stamp of this document's own entry in the history, once a
    // save has written one; a later save replaces that entry.
    QString m_history_key;
};
