// Prints the region masks of a disc and of the drive that holds it: "disc:<a> user:<b> discRegion".
// The drive's mask is 255 when it cannot be read (a disc folder on a hard disk has no drive).

#include "Discarel/DiscarelRegion.h"
#include "Foundation/Common/OpticalDiscMounts.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: Discarel <disc folder, image or device>\n");
        return 2;
    }
    const QString disc = QFileInfo(arguments.at(1)).absoluteFilePath();
    const std::optional<uint8_t> discMask = DiscarelRegion::discRegionMask(disc);
    if (!discMask) {
        std::fprintf(stderr, "Discarel: %s is no readable disc\n", qUtf8Printable(disc));
        return 1;
    }
    const uint8_t userMask = DiscarelRegion::driveRegionMask(OpticalDiscMounts::deviceNodeForPath(disc));
    std::printf("%s\n", qUtf8Printable(DiscarelRegion::formatAnswer(*discMask, userMask)));
    return 0;
}
