// Costs of the platform services on hot paths: notification delivery and keyed archives of a
// list the size of a long converted list.

#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedClassRegistry.h"
#include "Platform/KeyedUnarchiver.h"
#include "Platform/NotificationCenter.h"

#include <benchmark/benchmark.h>

namespace {

// A small archive element with one value of each kind: string, integer, double and bool. Decoding
// takes back path and size, under the same keys that encoding used.
class Row : public KeyedCodable {
public:
    Row() = default;
    explicit Row(KeyedUnarchiver& coder)
        : path(coder.decodeStringForKey(QStringLiteral("path"))), size(coder.decodeInt64ForKey(QStringLiteral("size")))
    {
    }
    QString className() const override { return QStringLiteral("Row"); }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeString(path, QStringLiteral("path"));
        coder.encodeInt64(size, QStringLiteral("size"));
        coder.encodeDouble(12.5, QStringLiteral("time"));
        coder.encodeBool(true, QStringLiteral("done"));
    }
    QString path;
    int64_t size = 0;
};

QList<std::shared_ptr<Row>> rows(int count)
{
    QList<std::shared_ptr<Row>> list;
    for (int i = 0; i < count; ++i) {
        auto row = std::make_shared<Row>();
        row->path = QStringLiteral("/home/user/Videos/clip-%1.mp4").arg(i);
        // Widened before multiplying, so the product is computed in 64 bits. Row 999 gets size
        // 999000.
        row->size = int64_t(i) * 1000;
        list.append(row);
    }
    return list;
}

void BM_PostNotification(benchmark::State& state)
{
    NotificationCenter center;
    // Only the addresses matter: they give the center 16 distinct observers, and the values are
    // never read.
    int owners[16];
    int delivered = 0;
    for (int& owner : owners) {
        center.addObserver(&owner, QStringLiteral("Progress"), [&](const Notification&) { ++delivered; });
    }
    for (auto _ : state) {
        center.postNotification(QStringLiteral("Progress"), {}, {{QStringLiteral("percent"), 50}});
    }
    // Keeps the compiler from dropping the counting as unused work.
    benchmark::DoNotOptimize(delivered);
}
BENCHMARK(BM_PostNotification);

void BM_ArchiveRows(benchmark::State& state)
{
    // Built outside the loop, so only archiving is timed. The argument 1000 arrives as range(0).
    const auto list = rows(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(KeyedArchiver::archivedDataWithRootObjects(list));
    }
}
BENCHMARK(BM_ArchiveRows)->Arg(1000);

void BM_UnarchiveRows(benchmark::State& state)
{
    // Registered under the name className() returns, before anything is decoded.
    KeyedClassRegistry::shared().registerClass<Row>(QStringLiteral("Row"));
    // The archive is made once up front, which leaves its cost out of the decoding time.
    const QByteArray data = KeyedArchiver::archivedDataWithRootObjects(rows(int(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(KeyedUnarchiver::unarchiveObjectsWithData(data));
    }
}
BENCHMARK(BM_UnarchiveRows)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
