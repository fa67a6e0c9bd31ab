#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The device media windows' texts: the default table, and its printf-style forms filled in order.
namespace DeviceMediaTexts {

inline QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// `format` with each "%d" and "%@", from the left, replaced by the next of `values`; markers left
// over stay as they are.
inline QString filled(const QString& format, const QStringList& values)
{
    QString text;
    qsizetype from = 0;
    for (const QString& value : values) {
        qsizetype at = from;
        while (at + 1 < format.size() &&
               !(format.at(at) == QLatin1Char('%') && (format.at(at + 1) == QLatin1Char('d') ||
                                                       format.at(at + 1) == QLatin1Char('@')))) {
            ++at;
        }
        if (at + 1 >= format.size()) {
            break;
        }
        text += format.mid(from, at - from) + value;
        from = at + 2;
    }
    return text + format.mid(from);
}

} // namespace DeviceMediaTexts
