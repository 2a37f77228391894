#pragma once
// Opens a file into a new image state on the worker thread.
//
//   _image_loader_task loader(path);        // on the GUI thread
//   loader.setWBType(wb);
//   dialog.set_task(&loader); dialog.show(true, true);
//   _historic_image* state = loader.get_image();   // the caller's, or null
//
// The desktop size that manual white balance fits a camera raw image into
// is read when the task is made, on the GUI thread, which owns the screens.

#include <QSize>
#include <QString>

#include "core/document/wb_type.h"
#include "task/progress_task.h"

class _historic_image;

class _image_loader_task : public _progress_task {
    Q_OBJECT

public:
    explicit _image_loader_task(const QString& path);
    ~_image_loader_task() override;

    void setWBType(vov::ui::common_types::e_wb_type wb) { m_wb = wb; }
    // The desktop size read at construction (empty without a screen).
    QSize desktop_size() const { return m_desktop; }

    // The loaded state (passed to the caller) or null.
    _historic_image* get_image() const { return m_image; }

    void run() override;

private:
    QString m_path;
    _historic_image* m_image = nullptr;
    vov::ui::common_types::e_wb_type m_wb = vov::ui::common_types::WB_DEFAULT;
    QSize m_desktop;
};
