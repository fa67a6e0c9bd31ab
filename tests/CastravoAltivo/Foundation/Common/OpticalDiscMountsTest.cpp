#include "Foundation/Common/OpticalDiscMounts.h"

#include <gtest/gtest.h>

namespace {

TEST(OpticalDiscMounts, PicksTheOpticalDevicesOfTheMountTable)
{
    const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "40 22 11:0 / /media/user/MY\\040DISC ro,nosuid shared:7 - udf /dev/sr0 ro\n"
                             "41 22 11:1 / /media/user/DISC2 ro - iso9660 /dev/sr1 ro\n"
                             "42 22 7:0 / /media/user/image ro - iso9660 /dev/loop0 ro\n"
                             "43 22 0:45 / /proc rw - proc proc rw\n"
                             "garbage line\n"
                             "\n";
    const auto sr = [](unsigned major, unsigned) { return major == 11; };
    EXPECT_EQ(OpticalDiscMounts::mountPointsFromMountInfo(table, sr),
              (QStringList{QStringLiteral("/media/user/MY DISC"), QStringLiteral("/media/user/DISC2")}));
    EXPECT_TRUE(OpticalDiscMounts::mountPointsFromMountInfo(table, {}).isEmpty());
}

TEST(OpticalDiscMounts, FindsTheDriveOfAPathByWholeComponents)
{
    const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "40 22 11:0 / /media/user/MY\\040DISC ro,nosuid shared:7 - udf /dev/sr0 ro\n"
                             "41 22 11:1 / /media/user/DISC2 ro - iso9660 /dev/sr1 ro\n";
    const auto sr = [](unsigned major, unsigned) { return major == 11; };
    const std::pair<const char*, const char*> cases[] = {
        {"/media/user/MY DISC/VIDEO_TS", "/dev/sr0"},
        {"/media/user/DISC2", "/dev/sr1"},
        {"/media/user/DISC2x/VIDEO_TS", ""},
        {"/home/user/media/user/DISC2", ""},
    };
    for (const auto& [path, device] : cases) {
        EXPECT_EQ(OpticalDiscMounts::deviceNodeFromMountInfo(table, QString::fromUtf8(path), sr), QLatin1String(device))
            << path;
    }
}

TEST(OpticalDiscMounts, ReadsThisMachinesTableWithoutFailing)
{
    // Whatever is mounted here, the live table parses and a disk partition is no optical disc.
    const QStringList mounts = OpticalDiscMounts::mountPoints();
    EXPECT_FALSE(mounts.contains(QStringLiteral("/")));
}

} // namespace
