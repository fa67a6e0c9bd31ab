#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class EncFormatMgr;
class IM_MediaItem;
class QPainter;
class QWidget;

// The gallery pages' shared drawing: a grey caption above each sample, and what a widget paints
// itself over a clear picture (no window ground behind it).
void galleryCaption(QPainter& painter, QPoint at, const QString& text);
QImage paintedPicture(QWidget& widget);
// A window shown and grabbed with its frame's content.
QImage galleryShot(QWidget* window);
// Pictures side by side on the gallery's dark ground, each under its caption.
QImage galleryRow(const QList<QPair<QString, QImage>>& shots);
// Turns the event loop for `ms` milliseconds, or until `done` answers true.
void galleryRunEvents(int ms, const std::function<bool()>& done = {});
// Rows one under the other on the same ground.
QImage galleryStack(const QList<QImage>& rows);
// Pictures one under the other on the same ground, each under its caption.

QImage galleryColumn(const QList<QPair<QString, QImage>>& shots);

// The item of the first program of a file that the ffmpeg tool makes at `path` from `arguments`
// (its inputs and output options); null, with the reason on stderr, when either step fails.
std::shared_ptr<IM_MediaItem> galleryProbedClip(const QString& path, const QStringList& arguments);

// The shipped format catalogue with its custom formats in `folder`; null (and a line on stderr)
// when it does not load.
EncFormatMgr* galleryFormatCatalogue(const QString& folder);
