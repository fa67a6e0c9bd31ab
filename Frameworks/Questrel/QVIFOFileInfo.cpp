#include "Questrel/QVIFOFileInfo.h"

QVIFOFileInfo::QVIFOFileInfo(const QString& dvdPath) : QVMediaFileInfo(dvdPath) {}

QVIFOFileInfo::~QVIFOFileInfo() = default;
