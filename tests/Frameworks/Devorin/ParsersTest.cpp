/*
 * Feeds fixed samples of tool output to the AdbParsers and IosParsers functions and compares the
 * parsed values, with no device or child process involved. Each sample mixes well-formed input
 * with lines or fields that have to be dropped or refused, so a parser that accepts too much fails
 * here as surely as one that accepts too little. Results come back either as return values or
 * through reference arguments that several calls in a row reuse. The frame parser also consumes
 * its input buffer, which makes the order of the calls on one stream part of what is tested.
 */
#include "Devorin/AdbParsers.h"
#include "Devorin/IMobileDevice.h"
#include "Devorin/IosParsers.h"

#include <libimobiledevice/lockdown.h>

#include <gtest/gtest.h>

using AdbParsers::DeviceState;

TEST(AdbParsers, TrackDevicesFramesAndHostileLines)
{
    // Builds one frame as adb sends it: the payload length as four hex digits, then the payload.
    // The 29 bytes of the second payload below get the prefix 001d.
    auto frame = [](const QByteArray& payload) {
        return QByteArray::number(payload.size(), 16).rightJustified(4, '0') + payload;
    };
    QByteArray stream = frame("R58M12\tdevice\nemulator-5554\tunauthorized\nbad serial\tdevice\n");
    stream += frame("XYZ\tno permissions (plugdev)\n");
    // Half of a length prefix, as a read that ends in the middle of a frame would leave it.
    stream += "00";
    QList<QList<DeviceState>> frames = AdbParsers::takeTrackDevicesFrames(stream);
    ASSERT_EQ(frames.size(), 2);
    // Two of the three lines survive: the one with a space inside its serial is dropped without
    // costing its neighbours or the frame.
    EXPECT_EQ(frames.at(0), (QList<DeviceState>{{QStringLiteral("R58M12"), QStringLiteral("device")},
                                                {QStringLiteral("emulator-5554"), QStringLiteral("unauthorized")}}));
    // The state is expected without the remark in parentheses that adb put after it.
    EXPECT_EQ(frames.at(1), (QList<DeviceState>{{QStringLiteral("XYZ"), QStringLiteral("no permissions")}}));
    EXPECT_EQ(stream, QByteArray("00")); // the partial frame waits for the rest
    // The prefix is now complete as 0004 and announces four bytes that have not arrived, so there
    // is still no frame to hand out.
    stream += "04";
    EXPECT_TRUE(AdbParsers::takeTrackDevicesFrames(stream).isEmpty());
    // These first four bytes are not hex digits, so no frame boundary can be found. The buffer has
    // to come back empty, or the same bytes would block whatever is appended later.
    QByteArray junk = "zz!!R58\tdevice\n";
    EXPECT_TRUE(AdbParsers::takeTrackDevicesFrames(junk).isEmpty());
    EXPECT_TRUE(junk.isEmpty());
    // A zero length is a whole frame with no devices in it. The result is one empty list, which a
    // caller can tell from no frame at all.
    QByteArray empty = "0000";
    EXPECT_EQ(AdbParsers::takeTrackDevicesFrames(empty), (QList<QList<DeviceState>>{{}}));
}

TEST(AdbParsers, PropertiesStorageRowsAndFileInfo)
{
    // The sample has a CRLF ending, a line without brackets and a value that contains a closing
    // bracket. The value must run to the last bracket of its line, giving goo]gle and not goo.
    const auto props = AdbParsers::parseGetprop("[ro.product.model]: [Pixel 7]\r\n[ro.build.version.release]: [13]\n"
                                                "garbage line\n[ro.product.brand]: [goo]gle]\n");
    EXPECT_EQ(props.value(QStringLiteral("ro.product.model")), QStringLiteral("Pixel 7"));
    EXPECT_EQ(props.value(QStringLiteral("ro.build.version.release")), QStringLiteral("13"));
    EXPECT_EQ(props.value(QStringLiteral("ro.product.brand")), QStringLiteral("goo]gle"));

    const auto df = AdbParsers::parseDf("Filesystem     1K-blocks    Used Available Use% Mounted on\n"
                                        "/dev/block/dm-5 115000000 40000000 75000000  35% /data\n"
                                        "/dev/fuse       115000000 40000000 75000000  35% /storage/emulated\n"
                                        "/dev/fuse        61000000  1000000 60000000   2% /storage/1A2B-3C4D\n"
                                        "tmpfs           not a number 0 0 0% /mnt\n"
                                        "weird line\n");
    // Three rows remain of six lines: the header, the row with words where numbers belong and the
    // line without columns are left out.
    ASSERT_EQ(df.size(), 3);
    EXPECT_EQ(df.at(0).mountPoint, QStringLiteral("/data"));
    // The columns count blocks of 1024 bytes, so 115000000 becomes 117760000000 bytes, which needs
    // a 64-bit type.
    EXPECT_EQ(df.at(0).totalBytes, 115000000LL * 1024);
    EXPECT_EQ(df.at(2).usedBytes, 1000000LL * 1024);
    EXPECT_TRUE(AdbParsers::isSdCardMount(df.at(2).mountPoint));
    EXPECT_FALSE(AdbParsers::isSdCardMount(QStringLiteral("/storage/emulated")));
    // The path begins like a card's mount point but climbs out of it, so a comparison of the
    // beginning alone would accept it.
    EXPECT_FALSE(AdbParsers::isSdCardMount(QStringLiteral("/storage/1A2B-3C4D/../../data")));

    // Values in this output can themselves contain a comma and a space, so the parser is given the
    // column names to find where one value ends and the next begins.
    const QStringList projection{QStringLiteral("_id"), QStringLiteral("_data"), QStringLiteral("_size"),
                                 QStringLiteral("title")};
    const auto rows = AdbParsers::parseContentQuery(
        "Row: 0 _id=12, _data=/storage/emulated/0/DCIM/a, b.mp4, _size=1234, title=a, b\n"
        "Row: 1 _id=13, _size=5, title=missing data\n"
        "Row: 2 _id=14, _data=/storage/emulated/0/Movies/x\xc3\xa9.mkv, _size=99, title=x\xc3\xa9\n"
        "No result found.\n",
        projection);
    // Row 1 has no _data and is left out, so index 1 of the result is the line numbered Row 2.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).value(QStringLiteral("_data")), QStringLiteral("/storage/emulated/0/DCIM/a, b.mp4"));
    EXPECT_EQ(rows.at(0).value(QStringLiteral("title")), QStringLiteral("a, b"));
    EXPECT_EQ(rows.at(1).value(QStringLiteral("title")), QString::fromUtf8("x\xc3\xa9"));

    int64_t size = 0;
    bool isDirectory = true;
    EXPECT_TRUE(AdbParsers::parseStat("4096 directory\n", size, isDirectory));
    EXPECT_TRUE(isDirectory);
    // The flag still holds true from the directory above, so this call has to write false into it.
    EXPECT_TRUE(AdbParsers::parseStat("77 regular file\n", size, isDirectory));
    EXPECT_EQ(size, 77);
    EXPECT_FALSE(isDirectory);
    EXPECT_FALSE(AdbParsers::parseStat("stat: No such file\n", size, isDirectory));
    // A negative number parses as an integer, yet it is no file size and has to be refused.
    EXPECT_FALSE(AdbParsers::parseStat("-1 regular file\n", size, isDirectory));
}

// What `ideviceinfo -x` prints for an iPhone (trimmed), with a hostile name.
static const char kIdeviceinfoXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>ActivationState</key>
	<string>Activated</string>
	<key>DeviceClass</key>
	<string>iPhone</string>
	<key>DeviceName</key>
	<string>Ann's iPhone; rm -rf / &lt;x&gt;</string>
	<key>ProductType</key>
	<string>iPhone14,5</string>
	<key>ProductVersion</key>
	<string>16.4.1</string>
	<key>UniqueDeviceID</key>
	<string>00008110-001A2B3C4D5E801E</string>
	<key>TotalDiskCapacity</key>
	<integer>128000000000</integer>
</dict>
</plist>
)";

TEST(IosParsers, DeviceValuesHandshakesAndStorage)
{
    IosParsers::DeviceValues values;
    ASSERT_TRUE(IosParsers::parseDeviceValuesXml(QByteArray(kIdeviceinfoXml), values));
    // The XML entities come back as angle brackets, and the quote and the shell-like text stay in
    // the name unchanged.
    EXPECT_EQ(values.deviceName, QStringLiteral("Ann's iPhone; rm -rf / <x>"));
    EXPECT_EQ(values.productVersion, QStringLiteral("16.4.1"));
    EXPECT_EQ(values.uniqueDeviceID, QStringLiteral("00008110-001A2B3C4D5E801E"));
    EXPECT_EQ(values.productType, QStringLiteral("iPhone14,5"));
    // Well-formed XML is not enough: the list must be a dictionary, and the copy below shows that
    // one without the UniqueDeviceID key is refused too.
    EXPECT_FALSE(IosParsers::parseDeviceValuesXml("<plist><array/></plist>", values));
    EXPECT_FALSE(IosParsers::parseDeviceValuesXml("not xml at all", values));
    QByteArray noId(kIdeviceinfoXml);
    noId.replace("<key>UniqueDeviceID</key>", "<key>Other</key>");
    EXPECT_FALSE(IosParsers::parseDeviceValuesXml(noId, values));

    const struct {
        int error;
        uint64_t status;
    } handshakes[] = {
        {LOCKDOWN_E_SUCCESS, DeviceConnectionConnected},
        {LOCKDOWN_E_PAIRING_DIALOG_RESPONSE_PENDING, DeviceConnectionNotAuthorized},
        {LOCKDOWN_E_USER_DENIED_PAIRING, DeviceConnectionNotAuthorized},
        {LOCKDOWN_E_PASSWORD_PROTECTED, DeviceConnectionPasscodeRequired},
        {LOCKDOWN_E_INVALID_HOST_ID, DeviceConnectionNone},
        {LOCKDOWN_E_MUX_ERROR, DeviceConnectionNone},
    };
    for (const auto& h : handshakes) {
        const auto outcome = IosParsers::outcomeOfHandshake(h.error);
        EXPECT_EQ(outcome.connectionStatus, h.status) << h.error;
        // An error text must be present exactly when the device is not connected; a success with a
        // text fails just as a failure without one does.
        EXPECT_EQ(outcome.error.isEmpty(), h.status == DeviceConnectionConnected) << h.error;
    }

    // Keys and values alternate and a null pointer ends the list, so this one holds three pairs.
    // The casts drop const from string literals, which means pairsOfList may read the entries but
    // not write to them.
    char* list[] = {const_cast<char*>("Model"),
                    const_cast<char*>("iPhone14,5"),
                    const_cast<char*>("FSTotalBytes"),
                    const_cast<char*>("1000"),
                    const_cast<char*>("FSFreeBytes"),
                    const_cast<char*>("250"),
                    nullptr};
    IosParsers::StorageFigures figures;
    ASSERT_TRUE(IosParsers::parseAfcDeviceInfo(IosParsers::pairsOfList(list), figures));
    EXPECT_EQ(figures.totalBytes, 1000);
    EXPECT_EQ(figures.freeBytes, 250);
    // Free space of 11 on a total of 10 cannot be true, so the pair is refused although each
    // number is valid by itself.
    EXPECT_FALSE(IosParsers::parseAfcDeviceInfo(
        {{QStringLiteral("FSTotalBytes"), QStringLiteral("10")}, {QStringLiteral("FSFreeBytes"), QStringLiteral("11")}},
        figures));
    IosParsers::FileFigures file;
    ASSERT_TRUE(IosParsers::parseAfcFileInfo({{QStringLiteral("st_size"), QStringLiteral("321")},
                                              {QStringLiteral("st_ifmt"), QStringLiteral("S_IFREG")},
                                              {QStringLiteral("st_mtime"), QStringLiteral("1700000000000000000")}},
                                             file));
    EXPECT_EQ(file.size, 321);
    EXPECT_FALSE(file.isDirectory);
    // The time arrives in nanoseconds: 1700000000000000000 divided by 1000000000 gives the
    // 1700000000 seconds expected.
    EXPECT_EQ(file.modified.toSecsSinceEpoch(), 1700000000);
}
