#include "Basterra/BasterraHelpers.h"
#include "Questrel/QVContainerTable.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// The media items answer extension, metadata and multi-track questions from the container table,
// and the muxer stage asks it whether the job's muxer keeps tags; it must know every container of
// the shipped catalogue, with the same muxer, extension and track rule.
TEST(ContainerTable, AgreesWithTheShippedCatalogue)
{
    QFile file(QStringLiteral(CASTRAVO_FORMAT_PRO));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject containers =
        QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("containers")).toObject();
    ASSERT_FALSE(containers.isEmpty());
    for (auto it = containers.begin(); it != containers.end(); ++it) {
        const QVContainerEntry* entry = QVContainerTable::entryForFourCC(StringToFourCC(it.key()));
        ASSERT_NE(entry, nullptr) << qPrintable(it.key());
        const QJsonObject info = it.value().toObject();
        EXPECT_EQ(QLatin1String(entry->muxer), info.value(QLatin1String("muxer")).toString()) << qPrintable(it.key());
        EXPECT_EQ(QLatin1Char('.') + QLatin1String(entry->extension), info.value(QLatin1String("ext")).toString())
            << qPrintable(it.key());
        EXPECT_EQ(entry->multiTrack, info.value(QLatin1String("multiTrack")).toBool()) << qPrintable(it.key());
    }
}
