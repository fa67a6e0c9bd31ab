// libFuzzer target: bytes as the mail settings service's answer, an XML document of scrambled
// values, read as the feedback reporter reads it; each value found is read again as strict Base64
// and its port as a number.

#include "Tellwick/MailSettings.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray document = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto settings = ParseAccountsInfo(document, QStringLiteral("Kq3fuzzKey7"))) {
        for (auto it = settings->cbegin(); it != settings->cend(); ++it) {
            (void)decodeString(it.value().toString());
            (void)leadingIntValue(it.value().toString());
        }
    }
    return 0;
}
