#pragma once
// A recipe file one line over the recipe reader's limit, every line one the
// editor knows ("Rotate CW"), so that nothing but its size keeps it from
// being read and applied.
//
//   vov_test::putFile(path, vov_test::oversizeRecipe());

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "core/recipes/recipe.h"

namespace vov_test {

inline QByteArray oversizeRecipe() {
    QByteArray text = "version: 2.15.29.4487\noperations: \n";
    while (text.size() <= vov::image::kMaxRecipeBytes) text += "Rotate CW\n";
    return text;
}

// Writes `bytes` as the whole file at `path`.
inline void putFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

}  // namespace vov_test
