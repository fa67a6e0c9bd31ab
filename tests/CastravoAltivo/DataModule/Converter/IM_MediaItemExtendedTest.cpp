/*
 * Checks two helpers: the output size read from an item's media information, which is 0×0 until
 * figures are set, and a file's size in bytes, which falls back to 0.
 */
#include "DataModule/Converter/IM_MediaItem+Extended.h"

#include "Questrel/IM_MediaItem.h"

#include "support/TestHome.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(MediaItemExtended, OutputSizeComesFromTheMediaInformation)
{
    IM_MediaItem item(QStringLiteral("/media/clip.mp4"));
    EXPECT_EQ(MediaItemExtended::dstResolutionSize(item), QSizeF(0, 0));
    item.mediaInfo()->dstWidth = 1280;
    item.mediaInfo()->dstHeight = 720;
    EXPECT_EQ(MediaItemExtended::dstResolutionSize(item), QSizeF(1280, 720));
}

TEST(MediaItemExtended, FileSizeIsZeroWhenTheFileCannotBeRead)
{
    const QString path = TestHome::path() + QStringLiteral("/sized.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    // Closing flushes the buffered bytes; without it the size on disk could still be short of
    // 1234.
    file.close();
    EXPECT_EQ(MediaItemExtended::getFileSize(path), 1234u);
    EXPECT_EQ(MediaItemExtended::getFileSize(path + QStringLiteral(".missing")), 0u);
    EXPECT_EQ(MediaItemExtended::getFileSize(QString()), 0u);
}
