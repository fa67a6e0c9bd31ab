#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QSize>
#include <QString>
#include <QStringList>

// Writes a small slice sheet (XML and PNG) for tests. Each slice is a solid block whose caps are
// painted in other colours, so drawings can be checked by reading pixels.
class SliceSheetFixture {
public:
    struct Slice {
        QString name;
        QSize size;
        QColor centre;
        QMarginsF caps; // left, top, right, bottom
        QColor capColor = Qt::red;
    };

    // Returns the path of "<folder>/<sheet>.xml".
    static QString write(const QString& folder, const QString& sheet, const QList<Slice>& slices);
};
