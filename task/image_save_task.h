#pragma once
// Saves an image state through the output driver on the worker thread.

#include "task/progress_task.h"
#include "vivirovar/config_params.h"

class _historic_image;

class imageSaveTask : public _progress_task {
    Q_OBJECT

public:
    imageSaveTask();
    ~imageSaveTask() override;

    // The state is not owned; params ("file", "format" and the format's own
    // keys) are copied.
    void set_params(_historic_image* image, vov::configuration::_config_params params);

    void run() override;

private:
    _historic_image* m_image = nullptr;
    vov::configuration::_config_params m_params;
};
