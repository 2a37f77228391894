#pragma once
// A recipe file applied to one image, as one operation of type Recipe: every
// step of every recipe line, fitted to the image, runs as one undo step.
//
//   recipeOperation op;
//   op.setParams(window, 4000, 3000, path);   // throws what reading, translation or fitting throws
//   operationTask(op.get_operations());
//
// Its description is "Recipe - " and the recipe's name, its recipe text
// "Recipe (" with the applied lines joined by "/" and ")". A file that
// cannot be read as a recipe throws, as one that does not translate does.

#include <QObject>
#include <QString>

#include "core/records/operation_ui.h"

class recipeOperation : public _operation_ui {
public:
    recipeOperation();
    ~recipeOperation() override;

    // `parent` answers the window's queries and may be null (batch). A
    // recipe that cannot be read or translated leaves the operation as it
    // was; a failed fitting leaves it with its new description and recipe
    // text and no steps.
    void setParams(QObject* parent, int width, int height, const QString& file);

    _operation_ui get_operations() const;
};
