#pragma once
// Test double of the display-profile provider: answers a fixed path and is
// installed for the life of the object.

#include <QString>

#include "core/display/display_profile_provider.h"
#include "support/debian_profiles.h"

namespace vov_test {

class FixedDisplayProfile : public _display_profile_provider {
public:
    explicit FixedDisplayProfile(QString path = QString()) : m_path(std::move(path)) {
        install(this);
    }
    ~FixedDisplayProfile() override { install(nullptr); }
    FixedDisplayProfile(const FixedDisplayProfile&) = delete;
    FixedDisplayProfile& operator=(const FixedDisplayProfile&) = delete;

    QString display_profile_path() const override { return m_path; }
    void set_path(const QString& path) { m_path = path; }

private:
    QString m_path;
};

// Paths of profiles every test machine has (colord-data).
inline const QString kColordSRGB = QString::fromStdString(debian_profile("colord/sRGB.icc"));
inline const QString kColordAdobeRGB =
    QString::fromStdString(debian_profile("colord/AdobeRGB1998.icc"));

}  // namespace vov_test
