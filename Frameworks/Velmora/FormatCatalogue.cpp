/*
 * Turns a JSON catalogue into codec, container and list tables plus a two-level tree of categories
 * and formats, and refuses the whole catalogue when one rule is broken. Control runs from load()
 * through loadData() to parse(), which fills the shared tables first because the formats resolve
 * their names against them. Faults in single entries do not stop the parsing: they collect in
 * m_problems, check() adds its own, and loadData() returns null with the joined text if there are
 * any. Formats whose encoders this machine lacks are still parsed and checked, but stay out of the
 * tree and of itemForID().
 */
#include "Velmora/FormatCatalogue.h"

#include "Velmora/FormatCategory.h"
#include "Velmora/FormatItem.h"
#include "Velmora/VelmoraEncoders.h"

#include "Basterra/BasterraHelpers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

constexpr const char* kCatalogueFormat = "velmora-format-catalogue";
// Compared for equality in parse(), so a catalogue with a lower version number is refused just
// like one with a higher number.
constexpr int kCatalogueVersion = 1;

// What every catalogue must hold: the default MP4 (47) and the VR formats (0, 1, 2); titles the
// application looks formats up by; the compressor's formats, whose size follows the source.
const QList<int> kRequiredFormatIds = {47, 0, 1, 2};
// check() counts these titles over the hidden formats too, so a missing encoder on the machine
// does not make a valid catalogue fail.
const QStringList kUniqueTitles = {QStringLiteral("MP4"), QStringLiteral("AVI"),  QStringLiteral("MKV"),
                                   QStringLiteral("WMV"), QStringLiteral("MOV"),  QStringLiteral("M4V"),
                                   QStringLiteral("FLV"), QStringLiteral("WebM"), QStringLiteral("HTC Vive"),
                                   QStringLiteral("WAV"), QStringLiteral("FLAC"), QStringLiteral("AIFF")};
// A format with one of these titles must not carry a positive "B" value (baseEstimateBitrate);
// check() refuses the catalogue otherwise.
const QStringList kCompressorTitles = {QStringLiteral("MP4"), QStringLiteral("AVI"), QStringLiteral("MKV"),
                                       QStringLiteral("WMV"), QStringLiteral("MOV"), QStringLiteral("M4V"),
                                       QStringLiteral("FLV"), QStringLiteral("WebM")};

// Keeps the fixed entries first and in order, then appends the new ones without repeats: {47, 0,
// 1, 2} with {2, 5} gives {47, 0, 1, 2, 5}.
template <class List> List unionOf(const List& fixed, const List& extra)
{
    List out = fixed;
    for (const auto& entry : extra) {
        if (!out.contains(entry)) {
            out.append(entry);
        }
    }
    return out;
}

// Accepts numbers as well as strings, so a list may hold 30 or 23.976 and yield "30" or "23.976",
// the text form check() compares defaults with. A value that is not an array gives an empty list.
QStringList toStringList(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& entry : value.toArray()) {
        out.append(entry.isString() ? entry.toString() : QString::number(entry.toDouble(), 'g', 10));
    }
    return out;
}

// Entries keep their position: one that is not a whole number becomes 0 instead of being dropped.
// A value that is not an array gives an empty list.
QList<int> toIntList(const QJsonValue& value)
{
    QList<int> out;
    for (const QJsonValue& entry : value.toArray()) {
        out.append(entry.toInt());
    }
    return out;
}

// Keeps three states apart: true, false, and not stated. A missing key or a value of another type
// counts as not stated, so callers can tell it from an explicit false.
std::optional<bool> optionalBool(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isBool()) {
        return std::nullopt;
    }
    return value.toBool();
}

// Takes the flag either as a plain number or as an array of short names whose bits are combined:
// ["res", "fps"] gives kEncAutoSize | kEncAutoFrameRate. A missing value gives 0, and an unlisted
// name adds no bit.
uint32_t autoFlagFrom(const QJsonValue& value)
{
    if (value.isDouble()) {
        return uint32_t(value.toInt());
    }
    uint32_t flag = 0;
    for (const QJsonValue& entry : value.toArray()) {
        const QString name = entry.toString();
        if (name == QLatin1String("res")) {
            flag |= kEncAutoSize;
        } else if (name == QLatin1String("fps")) {
            flag |= kEncAutoFrameRate;
        } else if (name == QLatin1String("vbr")) {
            flag |= kEncAutoVbr;
        } else if (name == QLatin1String("sr")) {
            flag |= kEncAutoSampleRate;
        } else if (name == QLatin1String("ch")) {
            flag |= kEncAutoChannels;
        } else if (name == QLatin1String("abr")) {
            flag |= kEncAutoAbr;
        }
    }
    return flag;
}

QString fourCCText(uint32_t fourCC)
{
    return QLatin1Char('"') + FourCCToString(fourCC) + QLatin1Char('"');
}

// Formats under these top categories get formal category 1 and a device id made from their title
// unless the file says otherwise. parseFormat() and check() share this test, so the values filled
// in by the one pass the other.
bool isHardwareTab(int cID)
{
    return cID == 1 || cID == 2 || cID == 17;
}

} // namespace

// Reads the file and leaves the judging to loadData(). Null means failure; `error` may be null
// when the caller does not need the reason.
std::shared_ptr<FormatCatalogue> FormatCatalogue::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = QStringLiteral("The format catalogue %1 cannot be read: %2.").arg(path, file.errorString());
        }
        return nullptr;
    }
    return loadData(file.readAll(), error);
}

std::shared_ptr<FormatCatalogue> FormatCatalogue::loadData(const QByteArray& json, QString* error)
{
    // The catalogue is filled in the place where it will stay, because parseFormat() hands its
    // address to each item it makes.
    std::shared_ptr<FormatCatalogue> catalogue(new FormatCatalogue);
    // A local string lets parse() write its reason without a null test, even when the caller
    // passed no `error`.
    QString reason;
    if (!catalogue->parse(json, &reason)) {
        if (error) {
            *error = reason;
        }
        return nullptr;
    }
    catalogue->check();
    // The list holds what parse() noted along the way as well as what check() found, so one
    // message reports the faults together instead of one per attempt.
    if (!catalogue->m_problems.isEmpty()) {
        if (error) {
            *error =
                QStringLiteral("The format catalogue is refused: %1").arg(catalogue->m_problems.join(QLatin1Char(' ')));
        }
        return nullptr;
    }
    return catalogue;
}

// Returns false just for broken JSON or a wrong header. Faults in single entries go to m_problems
// and parsing goes on, so a true result does not yet mean that the catalogue is accepted.
bool FormatCatalogue::parse(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // A document that failed to parse is not an object either, so this one test covers both bad
    // JSON and a top level that is an array.
    if (!document.isObject()) {
        *error = QStringLiteral("The format catalogue is not valid JSON: %1.").arg(parseError.errorString());
        return false;
    }
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(kCatalogueFormat) ||
        root.value(QLatin1String("version")).toInt() != kCatalogueVersion) {
        *error = QStringLiteral("The file is not a format catalogue of version %1.").arg(kCatalogueVersion);
        return false;
    }
    m_defaultFormatId = root.value(QLatin1String("defaultFormatId")).toInt(47);
    // Upper limit of the built-in ids, itself excluded: with 10000, check() accepts 9999 and
    // refuses 10000. This keeps the ids from there on free for custom formats.
    m_customIdBase = root.value(QLatin1String("customIdBase")).toInt(10000);
    m_legalRisk = toStringList(root.value(QLatin1String("legalRiskVideoEncoders")));
    // The file may add to these lists but never take from them: the check must not be switched off by the
    // file it checks.
    m_compressorTitles = unionOf(kCompressorTitles, toStringList(root.value(QLatin1String("compressorTitles"))));
    m_uniqueTitles = unionOf(kUniqueTitles, toStringList(root.value(QLatin1String("uniqueTitles"))));
    m_requiredIds = unionOf(kRequiredFormatIds, toIntList(root.value(QLatin1String("requiredFormatIds"))));

    const QJsonObject lists = root.value(QLatin1String("lists")).toObject();
    // The named lists must be in place before the codecs and formats are read: parseCodec() looks
    // up sample rates in them by name, and parseFormat() its settings lists.
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        m_lists.insert(it.key(), toStringList(it.value()));
    }
    // The steps keep the order of the file, and videoBitrateLadder() takes the first that fits.
    // The file therefore has to list them by rising short side, with a step of 0 at the end.
    for (const QJsonValue& step : root.value(QLatin1String("videoBitrateLadder")).toArray()) {
        const QJsonObject object = step.toObject();
        m_ladder.append(
            {object.value(QLatin1String("maxShortSide")).toInt(), toIntList(object.value(QLatin1String("kbps")))});
    }

    // Codecs and containers come before the categories, because parseFormat() takes the extension
    // from the container and decides from the codecs whether a format is shown.
    const QJsonObject codecs = root.value(QLatin1String("codecs")).toObject();
    for (auto it = codecs.begin(); it != codecs.end(); ++it) {
        parseCodec(it.key(), it.value().toObject());
    }
    const QJsonObject containers = root.value(QLatin1String("containers")).toObject();
    for (auto it = containers.begin(); it != containers.end(); ++it) {
        parseContainer(it.key(), it.value().toObject());
    }
    for (const QJsonValue& topValue : root.value(QLatin1String("categories")).toArray()) {
        parseCategory(topValue.toObject());
    }
    return true;
}

// One codec entry, keyed by its FourCC.
void FormatCatalogue::parseCodec(const QString& key, const QJsonObject& object)
{
    FormatCodecInfo info;
    info.fourCC = StringToFourCC(key);
    // Noted but not fatal here: the entry is still stored, so that the remaining entries are
    // examined too, and loadData() refuses the catalogue afterwards.
    if (key.size() != 4) {
        m_problems.append(QStringLiteral("The codec code \"%1\" is not four characters.").arg(key));
    }
    // A kind other than "a", or none at all, counts as video. An audio codec without its kind is
    // then reported by check() as soon as a format lists it in "aenc".
    info.kind = object.value(QLatin1String("kind")).toString() == QLatin1String("a") ? 'a' : 'v';
    info.name = object.value(QLatin1String("name")).toString();
    info.codec = object.value(QLatin1String("codec")).toString();
    info.ffmpeg = toStringList(object.value(QLatin1String("ffmpeg")));
    // Called after the `ffmpeg` names are filled in and before the record is copied into m_codecs,
    // so the stored copy carries what the call sets in it.
    info.lookUpEncoderOnFirstUse();
    info.profileLevel = object.value(QLatin1String("profileLevel")).toBool();
    info.pixelFormat = object.value(QLatin1String("pixfmt")).toString();
    info.options = toStringList(object.value(QLatin1String("options")));
    const QJsonObject perEncoder = object.value(QLatin1String("encoderOptions")).toObject();
    for (auto e = perEncoder.begin(); e != perEncoder.end(); ++e) {
        info.encoderOptions.insert(e.key(), toStringList(e.value()));
    }
    const QJsonObject perContainer = object.value(QLatin1String("containerEncoders")).toObject();
    for (auto e = perContainer.begin(); e != perContainer.end(); ++e) {
        // Maps a container's FourCC to the name of the encoder for this codec in that container.
        info.containerEncoders.insert(StringToFourCC(e.key()), e.value().toString());
    }
    info.mp4Tag = object.value(QLatin1String("mp4Tag")).toString();
    info.minWidth = object.value(QLatin1String("minW")).toInt();
    info.minHeight = object.value(QLatin1String("minH")).toInt();
    info.maxWidth = object.value(QLatin1String("maxW")).toInt();
    info.maxHeight = object.value(QLatin1String("maxH")).toInt();
    info.sizes = object.value(QLatin1String("sizes")).toString();
    info.frameRates = object.value(QLatin1String("fps")).toString();
    info.videoBitrates = object.value(QLatin1String("vbr")).toString();
    info.ladderFloor = object.value(QLatin1String("ladderFloor")).toInt();
    // Kept as optionals so that a codec that says nothing about custom bit rates differs from one
    // that states false.
    info.customVideoBitrate = optionalBool(object, "customVideoBitrate");
    info.customAudioBitrate = optionalBool(object, "customAudioBitrate");
    info.checkCode = object.value(QLatin1String("check")).toInt();
    // "sr" is either the name of a shared list or an array of numbers. The shared lists hold text,
    // hence the conversion; a name that is not in m_lists gives no rates.
    const QJsonValue rates = object.value(QLatin1String("sr"));
    if (rates.isString()) {
        for (const QString& rate : m_lists.value(rates.toString())) {
            info.sampleRates.append(rate.toInt());
        }
    } else {
        info.sampleRates = toIntList(rates);
    }
    info.maxChannels = object.value(QLatin1String("ch")).toInt();
    info.audioBitrates = toIntList(object.value(QLatin1String("kbps")));
    m_codecs.insert(info.fourCC, info);
}

// One container entry, keyed by its FourCC.
void FormatCatalogue::parseContainer(const QString& key, const QJsonObject& object)
{
    FormatContainerInfo info;
    info.fourCC = StringToFourCC(key);
    info.muxer = object.value(QLatin1String("muxer")).toString();
    info.ext = object.value(QLatin1String("ext")).toString();
    // The codes in "v" and "a" are those the container accepts. check() tests each format's
    // encoder lists against them.
    for (const QString& code : toStringList(object.value(QLatin1String("v")))) {
        info.video.append(StringToFourCC(code));
    }
    for (const QString& code : toStringList(object.value(QLatin1String("a")))) {
        info.audio.append(StringToFourCC(code));
    }
    info.multiTrack = object.value(QLatin1String("multiTrack")).toBool();
    info.sampleRates = toIntList(object.value(QLatin1String("sr")));
    const QJsonObject perCodec = object.value(QLatin1String("srByCodec")).toObject();
    for (auto e = perCodec.begin(); e != perCodec.end(); ++e) {
        info.codecSampleRates.insert(StringToFourCC(e.key()), toIntList(e.value()));
    }
    info.sizes = object.value(QLatin1String("sizes")).toString();
    info.frameRates = object.value(QLatin1String("fps")).toString();
    info.maxChannels = object.value(QLatin1String("ch")).toInt();
    info.options = toStringList(object.value(QLatin1String("options")));
    m_containers.insert(info.fourCC, info);
}

// One top category with its sub-categories and their formats.
void FormatCatalogue::parseCategory(const QJsonObject& topObject)
{
    // The top category has no parent, while its children get a raw pointer to it. The shared
    // pointers in m_categories and m_allCategories keep it alive for them.
    auto top = std::make_shared<FormatCategory>(topObject.value(QLatin1String("cID")).toInt(),
                                                topObject.value(QLatin1String("title")).toString(),
                                                topObject.value(QLatin1String("pixID")).toString(), nullptr);
    m_categories.append(top);
    // The flat list holds both levels, so categoryForID() and the test for repeated ids need no
    // walk through the tree.
    m_allCategories.append(top);
    for (const QJsonValue& subValue : topObject.value(QLatin1String("children")).toArray()) {
        const QJsonObject subObject = subValue.toObject();
        auto sub = std::make_shared<FormatCategory>(subObject.value(QLatin1String("cID")).toInt(),
                                                    subObject.value(QLatin1String("title")).toString(),
                                                    subObject.value(QLatin1String("pixID")).toString(), top.get());
        top->addChild(sub);
        m_allCategories.append(sub);
        const QJsonObject defaults = subObject.value(QLatin1String("defaults")).toObject();
        for (const QJsonValue& formatValue : subObject.value(QLatin1String("formats")).toArray()) {
            // A format's own keys replace the defaults whole; nested objects are not merged. With
            // the default "v" {"w": 1920, "h": 1080} and an own "v" {"w": 1280}, the height
            // becomes 0 and check() refuses the format. A format that changes one video value must
            // repeat the others.
            QJsonObject object = defaults;
            const QJsonObject own = formatValue.toObject();
            for (auto it = own.begin(); it != own.end(); ++it) {
                object.insert(it.key(), it.value());
            }
            parseFormat(object, *top, *sub);
        }
    }
}

// One format of a sub-category, its defaults merged in: shown when its encoders are available,
// held hidden otherwise.
void FormatCatalogue::parseFormat(const QJsonObject& object, const FormatCategory& top, FormatCategory& sub)
{
    FormatItemData data;
    // A missing id becomes -1, which check() reports as outside the built-in range.
    data.iD = object.value(QLatin1String("id")).toInt(-1);
    data.title = object.value(QLatin1String("title")).toString();
    data.formalTitle = object.value(QLatin1String("formalTitle")).toString(data.title);
    data.pixID = object.value(QLatin1String("pixID")).toString();
    data.categoryid = top.cID();
    // An explicit "formalCategoryid" wins. Without one, a format under top category 17 gets 1, and
    // one under top category 7 gets 7.
    data.formalCategoryid =
        object.value(QLatin1String("formalCategoryid")).toInt(isHardwareTab(top.cID()) ? 1 : top.cID());
    // The title serves as device id just when the format is in a hardware tab and its formal
    // category is 1. In other cases the id stays empty unless the file sets it.
    data.deviceId = object.value(QLatin1String("deviceId"))
                        .toString(isHardwareTab(top.cID()) && data.formalCategoryid == 1
                                      ? FormatItem::normalizedFormatName(data.formalTitle)
                                      : QString());
    data.container = StringToFourCC(object.value(QLatin1String("container")).toString());
    // The local pointer hides the method of the same name, so the call needs `this->`.
    if (const FormatContainerInfo* container = this->container(data.container)) {
        data.formatExt = container->ext;
        data.multiTrack = container->multiTrack;
    } else {
        m_problems.append(QStringLiteral("Format %1 names the unknown container %2.")
                              .arg(data.iD)
                              .arg(object.value(QLatin1String("container")).toString()));
    }
    // The container's value is the default; a format may override it in either direction.
    data.multiTrack = object.value(QLatin1String("multiTrack")).toBool(data.multiTrack);
    for (const QString& code : toStringList(object.value(QLatin1String("venc")))) {
        data.videoEncoders.append(StringToFourCC(code));
    }
    for (const QString& code : toStringList(object.value(QLatin1String("aenc")))) {
        data.audioEncoders.append(StringToFourCC(code));
    }
    const QJsonValue video = object.value(QLatin1String("v"));
    // A "v" object is what makes a format a video format. Without one, the encoder list read from
    // "venc", which may come from the sub-category's defaults, is emptied again below.
    data.hasVideo = video.isObject();
    if (data.hasVideo) {
        const QJsonObject v = video.toObject();
        data.videoFourCC = StringToFourCC(v.value(QLatin1String("enc")).toString());
        data.width = v.value(QLatin1String("w")).toInt();
        data.height = v.value(QLatin1String("h")).toInt();
        data.frameRate = v.value(QLatin1String("fps")).toDouble();
        data.videoBitrate = v.value(QLatin1String("kbps")).toInt();
        data.profile = v.value(QLatin1String("profile")).toInt();
        data.level = v.value(QLatin1String("level")).toInt();
    } else {
        data.videoEncoders.clear();
    }
    const QJsonObject a = object.value(QLatin1String("a")).toObject();
    data.audioFourCC = StringToFourCC(a.value(QLatin1String("enc")).toString());
    data.sampleRate = a.value(QLatin1String("sr")).toInt();
    data.channel = a.value(QLatin1String("ch")).toInt();
    data.audioBitrate = a.value(QLatin1String("kbps")).toInt();
    data.autoFlag = autoFlagFrom(object.value(QLatin1String("auto")));
    // These two are written as the number 1; a JSON true would read as 0 here and so as false. The
    // flags read with toBool() below work the other way round and need a real true.
    data.sameAsSource = object.value(QLatin1String("sameAsSource")).toInt() == 1;
    data.lossless = object.value(QLatin1String("lossless")).toInt() == 1;
    data.open4K = object.value(QLatin1String("open4K")).toBool();
    data.isVR = object.value(QLatin1String("isVR")).toBool();
    data.shouldAddVRSuffix = object.value(QLatin1String("vrSuffix")).toBool();
    data.isQuickTimeFormat = object.value(QLatin1String("quickTime")).toBool();
    data.hasH264ProfileLevel = object.value(QLatin1String("hasH264ProfileLevel")).toBool();
    data.fixed = object.value(QLatin1String("fixed")).toBool();
    data.maxFps = object.value(QLatin1String("maxFps")).toInt();
    const QJsonArray cap = object.value(QLatin1String("resCap")).toArray();
    // Without a pair of numbers the cap depends on open4K: 3840 x 2160 when it is set, else 1920 x
    // 1080.
    if (cap.size() == 2) {
        data.resolutionCap = QSize(cap.at(0).toInt(), cap.at(1).toInt());
    } else {
        data.resolutionCap = data.open4K ? QSize(3840, 2160) : QSize(1920, 1080);
    }
    data.scaleMode = object.value(QLatin1String("scaleMode")).toString(QStringLiteral("fit"));
    data.baseEstimateBitrate = object.value(QLatin1String("B")).toDouble();
    data.encoderOptions = toStringList(object.value(QLatin1String("encoderOptions")));
    const QJsonObject perFormatLists = object.value(QLatin1String("lists")).toObject();
    for (auto it = perFormatLists.begin(); it != perFormatLists.end(); ++it) {
        // A string names one of the shared lists, and an array is the format's own list. An
        // unknown name is noted, because the empty list stored for it would otherwise look
        // intended.
        if (it.value().isString()) {
            if (!m_lists.contains(it.value().toString())) {
                m_problems.append(
                    QStringLiteral("Format %1 names the unknown list %2.").arg(data.iD).arg(it.value().toString()));
            }
            data.lists.insert(it.key(), m_lists.value(it.value().toString()));
        } else {
            data.lists.insert(it.key(), toStringList(it.value()));
        }
    }
    const QJsonObject custom = object.value(QLatin1String("custom")).toObject();
    data.customResolution = optionalBool(custom, "resolution");
    data.customFrameRate = optionalBool(custom, "frameRate");
    data.customVideoBitrate = optionalBool(custom, "videoBitrate");
    data.customAudioBitrate = optionalBool(custom, "audioBitrate");

    // `data` is moved from here on, so the code below reads the values through item->data(). The
    // item also gets plain pointers to this catalogue and to its sub-category.
    auto item = std::make_shared<FormatItem>(std::move(data), this, &sub);
    // m_all takes each format before its encoders are looked at, so check() sees the hidden ones
    // as well.
    m_all.append(item);
    const FormatCodecInfo* videoCodec = codec(item->data().videoFourCC);
    const FormatCodecInfo* audioCodec = codec(item->data().audioFourCC);
    // The audio encoder is required in each case, the video encoder just for formats with video. A
    // code that m_codecs does not hold counts as not available, which also protects the
    // isAvailable() calls from a null pointer.
    const bool available = (!item->data().hasVideo || (videoCodec && videoCodec->isAvailable())) &&
                           (audioCodec && audioCodec->isAvailable());
    if (available) {
        sub.addFormatItem(item);
        m_items.append(item);
    } else {
        m_hidden.append(item);
    }
}

// Records faults and carries on, so that one run reports as many as possible. It relies on the
// complete tables left by parse(), and a single entry in m_problems makes loadData() refuse the
// catalogue.
void FormatCatalogue::check()
{
    QSet<int> ids;
    for (const auto& item : m_all) {
        if (ids.contains(item->iD())) {
            m_problems.append(QStringLiteral("The format id %1 is used twice.").arg(item->iD()));
        }
        if (item->iD() < 0 || item->iD() >= m_customIdBase) {
            m_problems.append(QStringLiteral("The format id %1 is outside the built-in range.").arg(item->iD()));
        }
        ids.insert(item->iD());
    }
    QSet<int> cIDs;
    for (const auto& category : m_allCategories) {
        // The id -1 is refused even when it occurs once, since it is reserved.
        if (cIDs.contains(category->cID()) || category->cID() == -1) {
            m_problems.append(QStringLiteral("The category id %1 is used twice or reserved.").arg(category->cID()));
        }
        cIDs.insert(category->cID());
    }
    // The default format must exist even if the file names an id of its own that is not among the
    // required ones.
    QList<int> required = m_requiredIds;
    required.append(m_defaultFormatId);
    for (int id : required) {
        if (!ids.contains(id)) {
            m_problems.append(QStringLiteral("The format %1 is missing.").arg(id));
        }
    }
    for (const QString& title : m_uniqueTitles) {
        int count = 0;
        for (const auto& item : m_all) {
            count += item->title() == title ? 1 : 0;
        }
        // Both none and several are faults: a look-up by title would find nothing in the first
        // case and depend on the file order in the second.
        if (count != 1) {
            m_problems.append(
                QStringLiteral("The title \"%1\" must name exactly one format, it names %2.").arg(title).arg(count));
        }
    }
    for (const QString& title : m_compressorTitles) {
        for (const auto& item : m_all) {
            if (item->title() == title && item->baseEstimateBitrate() > 0) {
                m_problems.append(QStringLiteral("The compressor format \"%1\" has a fixed estimate rate.").arg(title));
            }
        }
    }
    for (const auto& item : m_all) {
        const FormatItemData& d = item->data();
        const QString where = QStringLiteral("Format %1 (\"%2\")").arg(d.iD).arg(d.title);
        const FormatContainerInfo* container = this->container(d.container);
        auto checkCodecs = [&](const QList<uint32_t>& codes, char kind) {
            for (uint32_t code : codes) {
                const FormatCodecInfo* info = codec(code);
                if (!info || info->kind != kind) {
                    // The container is tested for null first because an unknown one does not end
                    // the loop; parseFormat() has already noted it.
                    m_problems.append(QStringLiteral("%1 names the unknown encoder %2.").arg(where, fourCCText(code)));
                } else if (container && !(kind == 'v' ? container->video : container->audio).contains(code)) {
                    m_problems.append(QStringLiteral("%1: the container %2 does not take %3.")
                                          .arg(where, fourCCText(d.container), fourCCText(code)));
                }
            }
        };
        checkCodecs(d.videoEncoders, 'v');
        checkCodecs(d.audioEncoders, 'a');
        // The empty test must come first, since first() may not be called on an empty list. The
        // rule itself keeps the default encoder and the head of the list the same.
        if (d.hasVideo && (d.videoEncoders.isEmpty() || d.videoEncoders.first() != d.videoFourCC)) {
            m_problems.append(QStringLiteral("%1: the default video encoder does not lead its list.").arg(where));
        }
        if (d.audioEncoders.isEmpty() || d.audioEncoders.first() != d.audioFourCC) {
            m_problems.append(QStringLiteral("%1: the default audio encoder does not lead its list.").arg(where));
        }
        // A rate taken from the source and a fixed one exclude each other. For a format without
        // video the same rule applies to the audio rate below.
        if (d.sameAsSource && d.videoBitrate != 0) {
            m_problems.append(QStringLiteral("%1 follows the source but sets a video bit rate.").arg(where));
        }
        if (d.sameAsSource && !d.hasVideo && d.audioBitrate != 0) {
            m_problems.append(QStringLiteral("%1 follows the source but sets an audio bit rate.").arg(where));
        }
        // 126 is binary 1111110, so bits 1 to 6 are allowed. A flag of 1 or 128 is refused; this
        // matters for flags given as plain numbers.
        if ((d.autoFlag & ~126u) != 0) {
            m_problems.append(QStringLiteral("%1 has unknown automatic bits.").arg(where));
        }
        // parseFormat() fills in this very name by default, so the test catches device ids that
        // the file sets itself.
        if (isHardwareTab(d.categoryid) && d.formalCategoryid == 1 &&
            d.deviceId != FormatItem::normalizedFormatName(d.formalTitle)) {
            m_problems.append(QStringLiteral("%1: the device id is not the hardware name of its title.").arg(where));
        }
        static const QStringList kNotCompressible = {QStringLiteral("3GP"), QStringLiteral("3G2"), QStringLiteral("DV"),
                                                     QStringLiteral("MXF"), QString()};
        if (d.baseEstimateBitrate > 0 && d.categoryid == 7 && !kNotCompressible.contains(d.formalTitle)) {
            m_problems.append(QStringLiteral("%1 can be compressed but has a fixed estimate rate.").arg(where));
        }
        // The remainder test alone would let 0 and negative even numbers through, hence the added
        // comparisons with 0.
        if (d.hasVideo && (d.width % 2 || d.height % 2 || d.width <= 0 || d.height <= 0)) {
            m_problems.append(QStringLiteral("%1 has an odd or empty default size.").arg(where));
        }
        // The code below needs these entries and reads the audio codec without a null test. A
        // format skipped here already has a fault noted: its container by parseFormat(), its codec
        // by the encoder tests above.
        if (!container || !codec(d.audioFourCC) || (d.hasVideo && !codec(d.videoFourCC))) {
            continue;
        }
        // The default record must be one the settings window can show.
        tagEncodeParamEx param;
        item->getDefaultSettings(&param);
        const FormatSettingsLists lists = item->getSettingsListsWithEncoderParam(&param);
        // Checks one setting against the list offered for it. If its automatic bit is set, the
        // list must contain Smart Fit; otherwise it must contain the default as exactly the same
        // text.
        auto need = [&](const QStringList& list, uint32_t bit, const QString& value, const char* key) {
            if (param.EncAutoFlag & bit) {
                if (!list.contains(kFormatSmartFit)) {
                    m_problems.append(QStringLiteral("%1 follows the source in \"%2\", which offers no Smart Fit.")
                                          .arg(where, QLatin1String(key)));
                }
            } else if (!list.contains(value)) {
                m_problems.append(QStringLiteral("%1: the default %2 is missing from \"%3\" (%4).")
                                      .arg(where, value, QLatin1String(key), list.join(QLatin1Char(','))));
            }
        };
        if (d.hasVideo) {
            // The comparison is by text, so the spelling must match the lists: 1920 by 1080
            // becomes "1920*1080", and a rate of 30.0 becomes "30" through %g.
            need(lists.resolution, kEncAutoSize, QStringLiteral("%1*%2").arg(d.width).arg(d.height), "Resolution");
            need(lists.frameRate, kEncAutoFrameRate, QString::asprintf("%g", d.frameRate), "FrameRate");
            need(lists.videoBitrate, kEncAutoVbr, QString::number(item->videoBitrate()), "VideoBitrate");
        }
        need(lists.sampleRate, kEncAutoSampleRate, QString::number(d.sampleRate), "SampleRate");
        need(lists.channel, kEncAutoChannels, QString::number(d.channel), "Channel");
        const FormatCodecInfo* audio = codec(d.audioFourCC);
        // The bit rate goes unchecked just when the audio is lossless and its rate automatic. A
        // lossless codec with a fixed rate must still find that rate in the list.
        if (!audio->isLosslessAudio() || !(param.EncAutoFlag & kEncAutoAbr)) {
            need(lists.audioBitrate, kEncAutoAbr, QString::number(item->audioBitrate()), "AudioBitrate");
        }
    }
}

// Null for an unknown code. The pointer leads into m_codecs itself, so it holds as long as the
// catalogue lives and the table is not changed; parse() finishes the table before the first format
// asks.
const FormatCodecInfo* FormatCatalogue::codec(uint32_t fourCC) const
{
    auto it = m_codecs.constFind(fourCC);
    return it == m_codecs.constEnd() ? nullptr : &it.value();
}

// Null for an unknown code, and the pointer is bound to m_containers in the same way as the one
// from codec().
const FormatContainerInfo* FormatCatalogue::container(uint32_t fourCC) const
{
    auto it = m_containers.constFind(fourCC);
    return it == m_containers.constEnd() ? nullptr : &it.value();
}

// An unknown name gives an empty list, the same result as a list that is empty in the file.
QStringList FormatCatalogue::list(const QString& name) const
{
    return m_lists.value(name);
}

// Returns the first step whose limit is not below the short side; a limit of 0 fits any size. With
// the steps 480, 720 and 0, a short side of 600 gets the step of 720 and 2160 the last one. The
// result is empty when no step fits.
QList<int> FormatCatalogue::videoBitrateLadder(int shortSide) const
{
    for (const auto& step : m_ladder) {
        if (step.first == 0 || shortSide <= step.first) {
            return step.second;
        }
    }
    return {};
}

// Searches the formats this machine can write, so a hidden format gives null here although its id
// exists.
std::shared_ptr<FormatItem> FormatCatalogue::itemForID(int32_t iD) const
{
    for (const auto& item : m_items) {
        if (item->iD() == iD) {
            return item;
        }
    }
    return nullptr;
}

// Also finds hidden formats, so a result does not mean that its encoders are available. check()
// has made the ids unique, so the first match is the sole one.
std::shared_ptr<FormatItem> FormatCatalogue::anyItemForID(int32_t iD) const
{
    for (const auto& item : m_all) {
        if (item->iD() == iD) {
            return item;
        }
    }
    return nullptr;
}

// Finds top categories and sub-categories alike, as their ids share one number range. The
// catalogue keeps ownership, so the pointer must not outlive it.
FormatCategory* FormatCatalogue::categoryForID(int cID) const
{
    for (const auto& category : m_allCategories) {
        if (category->cID() == cID) {
            return category.get();
        }
    }
    return nullptr;
}
