#pragma once

#include <QFontMetrics>
#include <QString>

// Local stand-in until the shared version lands on main.
namespace DisplayName {

QString oneLine(const QString& name);
QString fitted(const QString& name, const QFontMetrics& metrics, int width);

} // namespace DisplayName
