#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

// One output container by its FourCC.
struct FormatContainerInfo {
    uint32_t fourCC = 0;
    QString muxer;
    QString ext; // with its dot
    QList<uint32_t> video;
    QList<uint32_t> audio;
    bool multiTrack = false;
    QList<int> sampleRates;                      // empty: any
    QMap<uint32_t, QList<int>> codecSampleRates; // limits for one codec in this container
    QString sizes;                               // list name; empty: any
    QString frameRates;                          // list name; empty: any
    int maxChannels = 0;                         // 0: no limit
    QStringList options;                         // muxer arguments
};
