#pragma once
// The batch processing dialog: the jobs the user set up, one per recipe.

#include "core/batch_processor.h"

class batchProcessingDlg {
public:
    using batchItem = _batch_processor::batchItem;
};
