/*
 * Reads XML slice sheets with their pictures and hands out single slices by sheet and slice name.
 * A sheet is read at once by addConfigFile(), or waits as a path in m_pending until sheetLocked()
 * or the readAhead() worker reads it. From then on it lives in m_sheets, where sliceInfo() finds
 * measures and sliceNamed() cuts the images it keeps in m_sliceCache. m_mutex guards this shared
 * state, and the methods ending in Locked expect it to be held already.
 */
#include "Groundel/SlicesManager.h"

#include "Groundel/DecodedPicture.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QXmlStreamReader>

Q_LOGGING_CATEGORY(lcSlices, "castravo.slices")

namespace {

bool readNumber(const QXmlStreamAttributes& attributes, const char* name, qreal* out, bool required)
{
    const QStringView text = attributes.value(QLatin1String(name));
    if (text.isEmpty()) {
        *out = 0;
        return !required;
    }
    bool ok = false;
    // Nearly every measure is a whole number, which reads much faster than a decimal one.
    if (const int whole = text.toInt(&ok); ok) {
        *out = whole;
        return whole >= 0;
    }
    *out = text.toDouble(&ok);
    return ok && *out >= 0;
}

} // namespace

SlicesManager& SlicesManager::defaultManager()
{
    // Never deleted, so references to it stay valid until the process ends.
    static SlicesManager* manager = new SlicesManager;
    return *manager;
}

SlicesManager::~SlicesManager()
{
    // Destroying a joinable std::thread ends the program, and the worker uses this object's
    // members, so it has to finish first.
    if (m_reader.joinable()) {
        m_reader.join();
    }
}

bool SlicesManager::addConfigFile(const QString& path)
{
    // Read before the lock is taken, so other threads can go on fetching slices; a failed read
    // leaves an earlier registration of the same name as it was.
    std::optional<Sheet> sheet = readSheet(path);
    if (!sheet) {
        return false;
    }
    const QString sheetName = QFileInfo(path).completeBaseName();
    QMutexLocker lock(&m_mutex);
    forgetSheetLocked(path, sheetName);
    m_configs.append(path);
    m_sheets.insert(sheetName, std::move(*sheet));
    return true;
}

bool SlicesManager::addConfigFileOnFirstUse(const QString& path)
{
    if (!QFileInfo(path).isReadable()) {
        qCWarning(lcSlices) << "cannot open slice sheet" << path;
        return false;
    }
    const QString sheetName = QFileInfo(path).completeBaseName();
    QMutexLocker lock(&m_mutex);
    forgetSheetLocked(path, sheetName);
    m_configs.append(path);
    m_pending.insert(sheetName, path);
    return true;
}

void SlicesManager::readAhead(const QStringList& sheetNames)
{
    // Assigning to a joinable std::thread would end the program, so a second call waits for the
    // earlier worker. The join comes before the lock, which that worker needs to finish.
    if (m_reader.joinable()) {
        m_reader.join();
    }
    struct Read {
        QString sheetName;
        QString path;
        quint64 number;
    };
    QList<Read> reads;
    {
        QMutexLocker lock(&m_mutex);
        for (const QString& sheetName : sheetNames) {
            const auto pending = m_pending.constFind(sheetName);
            if (pending == m_pending.cend()) {
                continue;
            }
            // Moving the name to m_readingAhead under the same lock tells sheetLocked() to wait
            // instead of reading the file itself. A name listed twice is no longer pending the
            // second time and is skipped.
            reads.append({sheetName, pending.value(), ++m_lastRead});
            m_readingAhead.insert(sheetName, m_lastRead);
            m_pending.erase(pending);
        }
    }
    if (reads.isEmpty()) {
        return;
    }
    m_reader = std::thread([this, reads = std::move(reads)] {
        for (const Read& read : reads) {
            std::optional<Sheet> sheet = readSheet(read.path);
            QMutexLocker lock(&m_mutex);
            const auto reading = m_readingAhead.constFind(read.sheetName);
            // If the sheet was forgotten or registered again during readSheet(), its entry is gone
            // and the result is dropped, so old contents can't replace new ones.
            if (reading == m_readingAhead.cend() || reading.value() != read.number) {
                continue;
            }
            m_readingAhead.erase(reading);
            if (sheet) {
                m_sheets.insert(read.sheetName, std::move(*sheet));
            }
            // Waiters are woken after a failed read too: the name has left m_readingAhead, so they
            // stop waiting and find no sheet.
            m_readAheadDone.wakeAll();
        }
    });
}

void SlicesManager::forgetSheetLocked(const QString& path, const QString& sheetName)
{
    m_configs.removeAll(path);
    m_sheets.remove(sheetName);
    m_pending.remove(sheetName);
    if (m_readingAhead.remove(sheetName) > 0) {
        m_readAheadDone.wakeAll();
    }
    // The line feed ends the sheet name, so forgetting "Main" leaves the cached slices of
    // "MainSlice" alone.
    const QString prefix = sheetName + QLatin1Char('\n');
    for (auto it = m_sliceCache.begin(); it != m_sliceCache.end();) {
        it = it.key().startsWith(prefix) ? m_sliceCache.erase(it) : std::next(it);
    }
}

// The pointer leads into m_sheets and holds only while the caller keeps m_mutex. Null means the
// sheet is unknown or could not be read.
const SlicesManager::Sheet* SlicesManager::sheetLocked(const QString& sheetName) const
{
    // wait() gives up m_mutex while it sleeps, which lets the worker store its result; the loop
    // tests again because reads of other sheets wake this thread too.
    while (m_readingAhead.contains(sheetName)) {
        m_readAheadDone.wait(&m_mutex);
    }
    if (const auto pending = m_pending.constFind(sheetName); pending != m_pending.cend()) {
        const QString path = pending.value();
        // Taken out before reading, so a broken sheet is tried once rather than at every lookup.
        m_pending.erase(pending);
        if (std::optional<Sheet> sheet = readSheet(path)) {
            m_sheets.insert(sheetName, std::move(*sheet));
        }
    }
    const auto found = m_sheets.constFind(sheetName);
    return found == m_sheets.cend() ? nullptr : &found.value();
}

std::optional<SlicesManager::Sheet> SlicesManager::readSheet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSlices) << "cannot open slice sheet" << path << ":" << file.errorString();
        return std::nullopt;
    }

    Sheet sheet;
    sheet.path = path;
    QString pictureName;
    QXmlStreamReader xml(&file);
    bool seenRoot = false;
    // The first call enters the root, and the bare continue leaves it open so that later calls
    // return its children. Each child is skipped to its end, so elements nested in it are not
    // taken for slices.
    while (xml.readNextStartElement()) {
        if (!seenRoot) {
            if (xml.name() != QLatin1String("slicesheet")) {
                xml.raiseError(QStringLiteral("the root element is not <slicesheet>"));
                break;
            }
            seenRoot = true;
            pictureName = xml.attributes().value(QLatin1String("image")).toString();
            const QStringView scaleText = xml.attributes().value(QLatin1String("scale"));
            // A scale that is not a number becomes 0 here and is refused below.
            sheet.scale = scaleText.isEmpty() ? 1.0 : scaleText.toDouble();
            if (sheet.scale <= 0) {
                xml.raiseError(QStringLiteral("bad scale"));
                break;
            }
            continue;
        }
        if (xml.name() != QLatin1String("slice")) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        const QString name = a.value(QLatin1String("name")).toString();
        qreal x, y, w, h, left, right, top, bottom;
        if (name.isEmpty() || !readNumber(a, "x", &x, true) || !readNumber(a, "y", &y, true) ||
            !readNumber(a, "width", &w, true) || !readNumber(a, "height", &h, true) ||
            !readNumber(a, "left", &left, false) || !readNumber(a, "right", &right, false) ||
            !readNumber(a, "top", &top, false) || !readNumber(a, "bottom", &bottom, false) || w <= 0 || h <= 0) {
            xml.raiseError(QStringLiteral("slice \"%1\" has missing or bad measures").arg(name));
            break;
        }
        SliceInfo info;
        info.rect = QRect(int(x), int(y), int(w), int(h));
        info.caps = QMarginsF(left, top, right, bottom);
        info.vertical = a.value(QLatin1String("vertical")) == QLatin1String("1");
        info.scale = sheet.scale;
        // A repeated name replaces the slice read before it.
        sheet.slices.insert(name, info);
        xml.skipCurrentElement();
    }
    if (xml.hasError() || !seenRoot) {
        qCWarning(lcSlices) << "refusing slice sheet" << path << ":"
                            << (xml.hasError() ? xml.errorString() : QStringLiteral("empty file")) << "at line"
                            << xml.lineNumber();
        return std::nullopt;
    }

    const QString picturePath = QFileInfo(path).absolutePath() + QLatin1Char('/') + pictureName;
    // The stored pixels when the build left them beside the picture: no decoding at start.
    if (!pictureName.isEmpty()) {
        sheet.picture = DecodedPicture::read(picturePath);
    }
    if (pictureName.isEmpty() || (sheet.picture.isNull() && !sheet.picture.load(picturePath))) {
        qCWarning(lcSlices) << "slice sheet" << path << "has no readable picture" << picturePath;
        return std::nullopt;
    }
    // QImage::copy() would fill the area outside the picture with zero pixels instead of failing,
    // so a rect past the edge is caught here: x 0 and width 80 in a picture 64 wide refuses the
    // sheet.
    for (auto it = sheet.slices.cbegin(); it != sheet.slices.cend(); ++it) {
        if (!sheet.picture.rect().contains(it.value().rect)) {
            qCWarning(lcSlices) << "slice" << it.key() << "lies outside the picture of" << path;
            return std::nullopt;
        }
    }
    return sheet;
}

QStringList SlicesManager::configFiles() const
{
    QMutexLocker lock(&m_mutex);
    return m_configs;
}

void SlicesManager::removeAllConfigFiles()
{
    QMutexLocker lock(&m_mutex);
    m_configs.clear();
    m_sheets.clear();
    m_pending.clear();
    m_sliceCache.clear();
    // Clearing the map makes the worker drop what it is still reading, and waiting threads must
    // wake to find their sheet gone.
    if (!m_readingAhead.isEmpty()) {
        m_readingAhead.clear();
        m_readAheadDone.wakeAll();
    }
}

QImage SlicesManager::sliceNamed(const QString& slice, const QString& sheet) const
{
    // Controls name no slice for the states they draw without one: nothing to look up.
    if (slice.isEmpty()) {
        return {};
    }
    const QString key = sheet + QLatin1Char('\n') + slice;
    {
        QMutexLocker lock(&m_mutex);
        if (const auto cached = m_sliceCache.constFind(key); cached != m_sliceCache.cend()) {
            return cached.value();
        }
        if (const Sheet* found = sheetLocked(sheet)) {
            const auto info = found->slices.constFind(slice);
            if (info != found->slices.cend()) {
                // The copy is in sheet pixels and then marked with the scale: an 80 by 24 rect at
                // scale 2 draws as 40 by 12 points.
                QImage image = found->picture.copy(info->rect);
                image.setDevicePixelRatio(info->scale);
                m_sliceCache.insert(key, image);
                return image;
            }
        }
    }
    // logMissingOnce() locks m_mutex itself, and one thread can't lock this QMutex twice, so the
    // locked block ends before the call.
    logMissingOnce(slice, sheet);
    return {};
}

bool SlicesManager::sliceInfo(const QString& slice, const QString& sheet, SliceInfo* info) const
{
    QMutexLocker lock(&m_mutex);
    const Sheet* found = sheetLocked(sheet);
    if (!found) {
        return false;
    }
    const auto entry = found->slices.constFind(slice);
    if (entry == found->slices.cend()) {
        return false;
    }
    if (info) {
        *info = entry.value();
    }
    return true;
}

void SlicesManager::logMissingOnce(const QString& slice, const QString& sheet) const
{
    {
        QMutexLocker lock(&m_mutex);
        const QString key = sheet + QLatin1Char('\n') + slice;
        if (m_loggedMissing.contains(key)) {
            return;
        }
        m_loggedMissing.insert(key);
    }
    qCWarning(lcSlices) << "no slice" << slice << "in sheet" << sheet;
}
