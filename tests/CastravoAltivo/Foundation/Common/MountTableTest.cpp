#include "Foundation/Common/MountTable.h"

#include <gtest/gtest.h>

TEST(MountTable, ReadsMountPointsTypesAndSources)
{
    const QByteArray table = "36 35 8:17 / /media/My\\040Card rw,nosuid shared:1 - vfat /dev/sdb1 rw\n"
                             "37 35 0:52 / /net/share rw - nfs4 host:/export rw\n"
                             "broken line\n";
    const auto entries = MountTable::parse(table);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].major, 8u);
    EXPECT_EQ(entries[0].minor, 17u);
    EXPECT_EQ(entries[0].mountPoint, QStringLiteral("/media/My Card"));
    EXPECT_EQ(entries[0].fsType, QStringLiteral("vfat"));
    EXPECT_EQ(entries[0].source, QStringLiteral("/dev/sdb1"));
    EXPECT_EQ(entries[1].fsType, QStringLiteral("nfs4"));
}
