#pragma once
// The batch processing dialog: the jobs the user set up, one per recipe.

#include <QString>
#include <QStringList>

class batchProcessingDlg {
public:
    // One batch job: a recipe applied to images, results written into a
    // folder (numbered when a name is taken and auto-numbering is on).
    struct batchItem {
        bool autoNumber = false;
        QString outputFolder;
        QString recipePath;
        QStringList images;
    };
};
