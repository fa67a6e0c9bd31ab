#pragma once

#include <QRectF>
#include <QString>

// One row of the player's pop-up list: its text ("-" makes a separator) and where it lies.
struct MediaPlayerListViewItem {
    static inline const QString kSeparatorTitle = QStringLiteral("-");

    static MediaPlayerListViewItem listItemWithTitle(const QString& title, const QRectF& frame) { return {title, frame}; }
    bool isSeparator() const { return title == kSeparatorTitle; }

    QString title;
    QRectF frame;
};
