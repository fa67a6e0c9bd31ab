#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QImage>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>

class QAbstractButton;
class QWidget;

// Plain helper functions: folders, processor count, Info.plist values, sleep and power off, MD5 of
// a file, the protected-media test, a window cross-fade, the subtitle languages, letter-boxed
// pictures and button titles. Any thread except `fadeWindow` and `setBtnTitleColorWithSize` (GUI
// thread) and the first call of `externalSubtitleLanguages` (GUI thread).

// A four-character code, first character in the highest byte.
constexpr uint32_t fourCharCode(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
           uint32_t(uint8_t(code[3]));
}

// The events the after-tasks scheduler sends to the system.
inline constexpr uint32_t kAESleep = fourCharCode("slep");
inline constexpr uint32_t kAEShutDown = fourCharCode("shut");
// Status of SendAppleEventToSystemProcess for an event other than the two above.
inline constexpr int32_t kSystemEventNotHandled = -1708;

// True when a folder exists at the path, else whether making it (with its parents) worked; false
// for an empty path.
bool MakeSureFolderExist(const QString& path);
// The number of online processors; -1 when it cannot be read; at least 1 otherwise.
int32_t getCPUNumber();
// The plain and the localised Info.plist values; invalid when absent.
QVariant ValueForKeyInInfoPlist(const QString& key);
QVariant ValueForKeyInLocalizedInfoDictionary(const QString& key);

// 'slep' suspends and 'shut' powers off the machine through logind on the system bus (or on
// `bus`). 0 when the request was sent, a LoginManager status when it could not be, and
// kSystemEventNotHandled for any other event.
int32_t SendAppleEventToSystemProcess(uint32_t eventId);
int32_t SendAppleEventToSystemProcess(uint32_t eventId, const QDBusConnection& bus);

// The MD5 digest of the whole file as 32 lower-case hex digits; empty when the file cannot be
// read or is empty.
QString MD5String(const QString& path);
// No file counts as protected here: always false.
bool isDRMProtected(const QString& path);
// Fades `hide` out and `show` in over 0.5 s, at once; `hide` is hidden at the end.
void fadeWindow(QWidget* show, QWidget* hide);
// "SupportLanguages" of the resource "SubtitleLanguagesParam.plist", read once; empty when missing.
QVariantList externalSubtitleLanguages();
// The picture fitted, keeping its shape, into a black width x height image (108 x 72 when either
// is not above 0 or not a number; each side at most kMaxLetterBoxSide), centred; null when the
// picture cannot be read or the image not made.
inline constexpr double kMaxLetterBoxSide = 16384;
QImage getImageWithPicPath(const QString& path, double width, double height);
// The button's title in the colour and in the application font of that point size.
void setBtnTitleColorWithSize(QAbstractButton* button, const QColor& color, double fontSize);
