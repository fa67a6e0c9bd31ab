#pragma once

#include <QString>
#include <QStringList>

// Helpers for DVD folders, images and their files. Any thread.

// The IFO file that describes a VOB or BUP file of a DVD folder: "VTS_nn_k.VOB" and "VTS_nn_0.BUP"
// give "VTS_nn_0.IFO", "VIDEO_TS.VOB" and "VIDEO_TS.BUP" give "VIDEO_TS.IFO" (same folder, the
// case of the existing file kept); empty for any other file or when that IFO is missing.
QString GetCorrespondingIfoFile(const QString& path);

// Volumes the user must be asked about before they are read (bookkeeping only).
void AddDVDNeedTobeAuthorized(const QString& volumePath);
void RemoveDVDNeedTobeAuthorized(const QString& volumePath);
bool IsDVDNeedTobeAuthorized(const QString& volumePath);

// The disc a path stands for: a folder holding VIDEO_TS, a VIDEO_TS folder, an IFO file inside
// one, an ".iso" or ".dvdmedia" image. Empty when the path is no disc.
QString DVDRootForPath(const QString& path);
