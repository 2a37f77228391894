#pragma once
// The output settings dialogs in a clean settings store, with the profile
// chooser answered by a double.

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/display/cms_profile.h"
#include "ui/files/file_dialog_seam.h"

namespace vov_test {

// Answers the open-file dialog (the profile chooser) and the folder chooser.
struct answeringFileDialog : _file_dialog_seam {
    QString answer;
    mutable int calls = 0;
    mutable QString folder;

    QString get_open_file_name(QWidget*, const QString&, const QString& dir, const QString&) const override {
        ++calls;
        folder = dir;
        return answer;
    }
    QString get_existing_directory(QWidget*, const QString&, const QString& dir) const override {
        ++calls;
        folder = dir;
        return answer;
    }
};

class OutputSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        _file_dialog_seam::install(&files);
    }
    void TearDown() override {
        _file_dialog_seam::install(nullptr);
        QSettings().clear();
    }

    // The named widget of the dialog; a missing one fails the test.
    template <class T>
    static T& child(const QObject& dialog, const char* name) {
        T* widget = dialog.findChild<T*>(name);
        if (!widget) throw std::runtime_error(std::string("no widget ") + name);
        return *widget;
    }
    static void store(const QString& key, const QVariant& value) { QSettings().setValue(key, value); }
    static QVariant stored(const QString& key) { return QSettings().value(key); }
    static QString monitorProfile() { return _cms_profile::getCurrentMonitorProfileName(); }

    answeringFileDialog files;
};

}  // namespace vov_test
