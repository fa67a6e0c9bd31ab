// Prints the files a new Convert page lists under its Converted tab, one per line, for the tests
// that check what a later launch finds. Uses the environment's data folder.

#include "DataModule/Download/Model/DownloadNode.h"
#include "MainModule/Convert/ConvertViewCtrl.h"
#include "MainModule/Convert/Convertered/ConverteredViewCtrl.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ConvertViewCtrl page;
    page.switchDispalyContent(page.converteredBtn());
    for (const auto& node : page.converteredViewCtrl()->mediaItemArray()) {
        std::printf("%s\n", node->filePath().toUtf8().constData());
    }
    return 0;
}
