/*
 * Answers which file extensions each target takes, from lists written out in the code. The list
 * methods build a new list on each call, while the membership tests keep theirs in a
 * function-local static, built once on the first call and only read afterwards. Nearly all tests
 * go through one helper that lower-cases the extension. The lists and the tests are separate
 * rules, so a change to one has to be checked against the other.
 */
#include "Foundation/GlobalDefine/FormatSupportUtil.h"

namespace {

QStringList list(std::initializer_list<const char*> extensions)
{
    QStringList out;
    out.reserve(qsizetype(extensions.size()));
    for (const char* extension : extensions) {
        out.append(QString::fromLatin1(extension));
    }
    return out;
}

bool containsLowerCased(const QStringList& extensions, const QString& extension)
{
    // Only the argument is lower-cased, so an entry with a capital letter in a list would never
    // match. A leading dot is not removed: "MP3" is found as "mp3", but ".mp3" is not.
    return extensions.contains(extension.toLower());
}

} // namespace

QStringList FormatSupportUtil::AndroidAudioSupportTypes()
{
    return list({"mp3", "aac", "ogg", "m4a", "flac", "m4b"});
}

QStringList FormatSupportUtil::AndroidVideoSupportTypes()
{
    return list({"mp4", "3gp", "m4v", "m4p"});
}

QStringList FormatSupportUtil::iOSAudioSupportTypes()
{
    return list({"mp3", "m4a", "m4b", "m4r", "aac", "wav", "aif"});
}

QStringList FormatSupportUtil::iOSVideoSupportTypes()
{
    return list({"mp4", "3gp", "m4v", "mov", "m4p"});
}

QStringList FormatSupportUtil::iTunesSupportTypes()
{
    // Audio and video together, and not simply the sum of the two iTunes tests: "m4r" is here but
    // passes neither test, while "3gp", "mpg" and "m4p" pass a test but are not here.
    return list({"mp2", "mp3", "m4a", "wav", "aif", "aiff", "m4r", "m4b", "3g2", "m4v", "mov", "mp4"});
}

QStringList FormatSupportUtil::convertAudioSupportTypes()
{
    return list({"ac3", "mka", "flac", "ogg", "ape", "mp2", "wma", "amr", "mp3", "aac", "m4a", "wav", "aif", "aiff",
                 "m4r", "m4b", "m4p"});
}

QStringList FormatSupportUtil::convertVideoSupportTypes()
{
    return list({"avi", "flv", "mpg", "3gp", "3g2", "3gpp", "ts",  "tp",   "trp",  "m2ts", "mts", "mkv", "dv",
                 "wmv", "mod", "asf", "dat", "f4v", "vob",  "nsv", "rmvb", "divx", "m4v",  "mov", "mp4", "webm"});
}

QStringList FormatSupportUtil::supportArtworkTypes()
{
    return list({"jpg", "jpeg", "png"});
}

QStringList FormatSupportUtil::mediaInfoSupportTypes()
{
    return list({"mp3", "aif", "flac", "it",  "xm",  "s3m", "mod", "mpc", "ogg", "oga",
                 "spx", "tta", "wv",   "m4a", "m4r", "m4b", "m4p", "mp4", "m4v", "mov"});
}

bool FormatSupportUtil::isAndroidAudioSupportType(const QString& extension)
{
    // The extra entry goes into the temporary list, so AndroidAudioSupportTypes() still answers
    // without it. With it, "m4p" passes both the audio and the video test, and the order in which
    // a caller asks decides the kind.
    static const QStringList types = AndroidAudioSupportTypes() << QStringLiteral("m4p");
    return containsLowerCased(types, extension);
}

bool FormatSupportUtil::isAndroidVideoSupportType(const QString& extension)
{
    static const QStringList types = AndroidVideoSupportTypes();
    return containsLowerCased(types, extension);
}

bool FormatSupportUtil::isiOSAudioSupportType(const QString& extension)
{
    static const QStringList types = iOSAudioSupportTypes() << QStringLiteral("aiff") << QStringLiteral("m4p");
    return containsLowerCased(types, extension);
}

bool FormatSupportUtil::isiOSVideoSupportType(const QString& extension)
{
    static const QStringList types = iOSVideoSupportTypes();
    return containsLowerCased(types, extension);
}

bool FormatSupportUtil::isCarAudioSupportType(const QString& extension)
{
    static const QStringList types = list({"mp3", "wav"});
    return containsLowerCased(types, extension);
}

bool FormatSupportUtil::isiTunesAudioSupportType(const QString& extension)
{
    static const QStringList types = list({"mp2", "mp3", "m4a", "m4b", "wav", "aif", "aiff", "m4p"});
    return containsLowerCased(types, extension);
}

bool FormatSupportUtil::isiTunesVideoSupportType(const QString& extension)
{
    static const QStringList types = list({"3g2", "3gp", "m4v", "mov", "mp4", "mpg", "m4p"});
    return containsLowerCased(types, extension);
}

bool FormatSupportUtil::isAudiofile(const QString& extension)
{
    static const QStringList types = convertAudioSupportTypes();
    // The comparison is case-sensitive: "mp3" is found, "MP3" is not.
    return types.contains(extension);
}
