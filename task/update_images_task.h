#pragma once
// Renders an image state's display image again with the current display
// conversion, on the worker thread.

#include "task/progress_task.h"

class _historic_image;

class updateImagesTask : public _progress_task {
    Q_OBJECT

public:
    updateImagesTask();
    ~updateImagesTask() override;

    // Not owned.
    void set_params(_historic_image* image) { m_image = image; }

    void run() override;

private:
    _historic_image* m_image = nullptr;
};
