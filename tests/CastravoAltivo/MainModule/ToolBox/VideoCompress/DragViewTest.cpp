#include "MainModule/ToolBox/VideoCompress/DragView.h"

#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct DropSpy : DragViewDelegate {
    void dragViewDidDragEnd(DragView*, const QStringList& files) override { dropped.append(files); }
    QList<QStringList> dropped;
};

std::unique_ptr<QMimeData> fileDrag(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    data->setUrls(urls);
    return data;
}

// Whether the view takes a drag of `data` entering it, and what a drop of it hands over.
bool entered(DragView& view, const QMimeData& data)
{
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
    return event.isAccepted() && event.dropAction() == Qt::CopyAction;
}

void drop(DragView& view, const QMimeData& data)
{
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

} // namespace

TEST(DragView, DragsAreTakenByTheirPathsAndDroppedWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString subfolder = folder.filePath(QStringLiteral("clips.mp4"));
    ASSERT_TRUE(QDir().mkpath(subfolder));
    const QString video = folder.filePath(QStringLiteral("holiday.MP4"));
    TestHome::writeFile(video, "x");
    const QString missing = folder.filePath(QStringLiteral("gone.mkv"));

    DragView view;
    view.resize(100, 100);
    view.setSupportFileType({QStringLiteral("mp4")});
    view.setSupportFileType({QStringLiteral("mkv")});
    DropSpy spy;
    view.setDelegate(&spy);

    // A folder and an accepted file, folders not allowed: taken for the file; both paths handed over.
    const auto mixed = fileDrag({subfolder, video});
    EXPECT_TRUE(entered(view, *mixed));
    drop(view, *mixed);
    ASSERT_EQ(spy.dropped.size(), 1);
    EXPECT_EQ(spy.dropped[0], (QStringList{subfolder, video}));

    // Only folders: refused until folders are allowed.
    const auto folders = fileDrag({subfolder});
    EXPECT_FALSE(entered(view, *folders));
    view.setSupportFolder(true);
    EXPECT_TRUE(entered(view, *folders));
    view.setSupportFolder(false);

    // A path that does not exist counts as a file.
    EXPECT_TRUE(entered(view, *fileDrag({missing})));

    // Entries given in upper case never match the lower-cased extension.
    DragView upper;
    upper.setSupportFileType({QStringLiteral("MP4")});
    EXPECT_FALSE(entered(upper, *fileDrag({video})));

    // Our own lists' rows carry their paths in the private type.
    QMimeData rows;
    rows.setData(kMyCustomOutlineViewPboardType, (video + QLatin1Char('\n') + missing).toUtf8());
    EXPECT_TRUE(entered(view, rows));
    drop(view, rows);
    ASSERT_EQ(spy.dropped.size(), 2);
    EXPECT_EQ(spy.dropped[1], (QStringList{video, missing}));
}
