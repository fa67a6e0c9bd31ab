#pragma once

#include <QString>
#include <QStringList>

// The fixed lists of file extensions (lower case, without the dot) that decide which files a
// target accepts. The membership tests lower-case the extension they are given; some test a
// longer list than the list method answers, as each says. Class methods only; any thread.
class FormatSupportUtil {
public:
    FormatSupportUtil() = delete;

    static QStringList AndroidAudioSupportTypes();
    static QStringList AndroidVideoSupportTypes();
    static QStringList iOSAudioSupportTypes();
    static QStringList iOSVideoSupportTypes();
    static QStringList iTunesSupportTypes();
    static QStringList convertAudioSupportTypes();
    static QStringList convertVideoSupportTypes();
    static QStringList supportArtworkTypes();
    static QStringList mediaInfoSupportTypes();

    // The Android audio list plus m4p.
    static bool isAndroidAudioSupportType(const QString& extension);
    static bool isAndroidVideoSupportType(const QString& extension);
    // The iOS audio list plus aiff and m4p.
    static bool isiOSAudioSupportType(const QString& extension);
    static bool isiOSVideoSupportType(const QString& extension);
    // mp3, wav.
    static bool isCarAudioSupportType(const QString& extension);
    // mp2, mp3, m4a, m4b, wav, aif, aiff, m4p.
    static bool isiTunesAudioSupportType(const QString& extension);
    // 3g2, 3gp, m4v, mov, mp4, mpg, m4p.
    static bool isiTunesVideoSupportType(const QString& extension);
    // In convertAudioSupportTypes, compared as given (callers pass a lower-cased extension).
    static bool isAudiofile(const QString& extension);
};
