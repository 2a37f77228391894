/*
 * Shows the open dialog through the seam with the last used type's filter preselected and records
 * the chosen file's type in the shared last_type. For camera raw files it then asks the
 * white-balance seam and keeps the answer in m_wb_type.
 */
#include "ui/files/open_dialog_helper.h"

#include <QFileInfo>
#include <QObject>

#include "core/files/supported_file_formats.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/files/wb_type_chooser_seam.h"

int _open_dialog_helper::last_type = FT_NO_TYPE;

_open_dialog_helper::_open_dialog_helper() : m_caption(QObject::tr("Open File")) {}

_open_dialog_helper::~_open_dialog_helper() = default;

void _open_dialog_helper::setCaption(const QString& caption) { m_caption = caption; }

void _open_dialog_helper::setOpenPath(const QString& folder) { m_folder = folder; }

int _open_dialog_helper::get_wb_type() const { return m_wb_type; }

bool _open_dialog_helper::open(QString& path) {
    _supported_file_formats formats(FA_OPEN, FT_NONE);
    const QString filter = formats.get_filter(true);
    // last_type comes from the settings: anything but a type number
    // preselects nothing.
    const bool known = last_type >= FT_NONE && last_type <= FT_NO_TYPE;
    const QString preselected =
        formats.get_filter(known ? e_vov_file_type(last_type) : FT_NO_TYPE);

    path = _file_dialog_seam::current().get_open_file_name_preselected(nullptr, m_caption, m_folder,
                                                                       filter, preselected);
    if (path.isEmpty()) return false;

    const e_vov_file_type type = formats.get_type(QFileInfo(path).suffix());
    // last_type is set before the raw question, so a cancelled white-balance choice still changes
    // the next preselection.
    last_type = type;
    if (type == FT_RAW) {
        // The chooser starts from the previous choice and its answer is kept only on success; a
        // cancel returns false with `path` still filled and m_wb_type unchanged.
        int wb = m_wb_type;
        if (!_wb_type_chooser_seam::current().choose(path, wb)) return false;
        m_wb_type = wb;
    }
    return true;
}

bool _open_dialog_helper::open_merge(QStringList& files, const QString&) { return !files.isEmpty(); }
