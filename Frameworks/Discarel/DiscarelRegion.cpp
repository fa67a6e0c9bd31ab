/*
 * Reads region masks from a DVD through libdvdread and from a drive through the kernel's DVD_AUTH
 * ioctl, with an unreadable disc giving no value but an unreadable drive giving 255.
 */
#include "Discarel/DiscarelRegion.h"

#include "ComSupport/CHandle.h"

#include <QFile>

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
}

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
using Dvd = CHandle<dvd_reader_t, DVDClose>;
using Ifo = CHandle<ifo_handle_t, ifoClose>;
} // namespace

namespace DiscarelRegion {

// A category of 0x00FE0000 gives 0xFE (254): only bit 0 is clear, so only the first region is
// allowed.
std::optional<uint8_t> discRegionMask(const QString& discPath)
{
    const QByteArray path = QFile::encodeName(discPath);
    Dvd dvd(DVDOpen(path.constData()));
    if (!dvd) {
        return std::nullopt;
    }
    // Declared after the reader it was opened from, so it is destroyed before it.
    Ifo vmg(ifoOpenVMGI(dvd.get()));
    if (!vmg || !vmg->vmgi_mat) {
        return std::nullopt;
    }
    // Bits 16 to 23 of the VMG category are the regions the disc excludes.
    return static_cast<uint8_t>((vmg->vmgi_mat->vmg_category >> 16) & 0xff);
}

uint8_t driveRegionMask(const QString& deviceNode)
{
    if (deviceNode.isEmpty()) {
        return 255;
    }
    // O_NONBLOCK lets the drive be opened even with no disc inside.
    const int fd = ::open(QFile::encodeName(deviceNode).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return 255;
    }
    dvd_authinfo info{};
    info.type = DVD_LU_SEND_RPC_STATE;
    const int result = ::ioctl(fd, DVD_AUTH, &info);
    ::close(fd);
    if (result < 0) {
        return 255;
    }
    return static_cast<uint8_t>(info.lrpcs.region_mask);
}

QString formatAnswer(int discMask, int userMask)
{
    return QStringLiteral("disc:%1 user:%2 discRegion").arg(discMask).arg(userMask);
}

} // namespace DiscarelRegion
