#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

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

// The title set a file of a disc folder belongs to: nn for "VTS_nn_k.IFO/BUP/VOB", 0 for the
// disc's own "VIDEO_TS.*" files, -1 for any other name. Any case.
int32_t DVDTitleSetOfFile(const QString& path);

// The entry of `folder` named `name` in any case (a mounted or copied disc may spell its names in
// lower case); empty when there is none.
QString DVDEntryIgnoringCase(const QString& folder, const QString& name);
