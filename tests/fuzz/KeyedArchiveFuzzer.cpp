// libFuzzer target: bytes as the converted list's file (ConverterFinishItem.plist), a keyed
// archive of DownloadedItem records, decoded with the real record classes as the list reads it;
// every record is read through its accessors, copied, and archived and decoded again.

#include "FuzzFolder.h"

#include "DataModule/Download/Model/DownloadedItem.h"
#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedUnarchiver.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder::holdHome(); // a record's subtitle path is looked up on the disk
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    DownloadedItem::registerKeyedClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    bool readable = false;
    const QList<std::shared_ptr<KeyedCodable>> objects = KeyedUnarchiver::unarchiveObjectsWithData(bytes, &readable);
    QList<std::shared_ptr<DownloadedItem>> records;
    for (const auto& object : objects) {
        auto record = std::dynamic_pointer_cast<DownloadedItem>(object);
        if (!record) {
            if (const auto info = std::dynamic_pointer_cast<FileInfoItem>(object)) {
                record = std::make_shared<DownloadedItem>(*info);
            }
        }
        if (record) {
            (void)record->fileName();
            (void)record->timeString();
            (void)record->subtitlePath();
            (void)record->fileSuffix();
            records << record;
        }
    }
    if (!records.isEmpty()) {
        const QByteArray again = KeyedArchiver::archivedDataWithRootObjects(records);
        if (KeyedUnarchiver::unarchiveObjectsWithData(again).size() != records.size()) {
            __builtin_trap(); // what was read must be written and read back whole
        }
    }
    return 0;
}
