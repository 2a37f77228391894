/*
 * Sets the organisation, domain, version and name that QCoreApplication reports; the name ends in
 * the major version, "2", the part of "2.15.29.4487" before the first dot.
 */
#include "ui/application/application_identity.h"

#include <QCoreApplication>
#include <QString>

void setApplicationIdentity() {
    const QString version = QStringLiteral("2.15.29.4487");
    QCoreApplication::setOrganizationName(QStringLiteral("ZUZ"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("https://www.arozezor.example/"));
    QCoreApplication::setApplicationVersion(version);
    QCoreApplication::setApplicationName(QStringLiteral("REV Arozezor ") + version.section('.', 0, 0));
}
