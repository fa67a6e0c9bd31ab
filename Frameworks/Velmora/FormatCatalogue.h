#pragma once

#include "Velmora/FormatCodecInfo.h"
#include "Velmora/FormatContainerInfo.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class FormatCategory;
class QJsonObject;
class FormatItem;

// The built-in catalogue read from "Format.pro": encoders, containers, value lists and the tree of
// categories and formats. Read-only once loaded, so any thread may read it. A file that fails the
// check (duplicate ids, unknown FourCCs, defaults outside their lists...) is refused as a whole.
// Formats whose default encoder this machine lacks are kept apart (`hiddenItems`) and never offered.
class FormatCatalogue {
public:
    // Null with `error` set when the file cannot be read, parsed or fails the check.
    static std::shared_ptr<FormatCatalogue> load(const QString& path, QString* error);
    static std::shared_ptr<FormatCatalogue> loadData(const QByteArray& json, QString* error);

    // Every fault of the catalogue, one sentence each; empty for a sound catalogue.
    QStringList problems() const { return m_problems; }

    const FormatCodecInfo* codec(uint32_t fourCC) const;
    const FormatContainerInfo* container(uint32_t fourCC) const;
    // A named list ("RES_GEN"); empty when unknown.
    QStringList list(const QString& name) const;
    bool hasList(const QString& name) const { return m_lists.contains(name); }
    // The video kbps ladder for a picture whose shorter side is `shortSide`.
    QList<int> videoBitrateLadder(int shortSide) const;

    QList<std::shared_ptr<FormatCategory>> categories() const { return m_categories; }
    // Offered formats in catalogue order, and the ones this machine cannot write.
    QList<std::shared_ptr<FormatItem>> items() const { return m_items; }
    QList<std::shared_ptr<FormatItem>> hiddenItems() const { return m_hidden; }
    std::shared_ptr<FormatItem> itemForID(int32_t iD) const;
    // Shown or hidden.
    std::shared_ptr<FormatItem> anyItemForID(int32_t iD) const;
    FormatCategory* categoryForID(int cID) const;

    int defaultFormatId() const { return m_defaultFormatId; }
    int customIdBase() const { return m_customIdBase; }
    QStringList legalRiskVideoEncoders() const { return m_legalRisk; }
    QStringList compressorTitles() const { return m_compressorTitles; }

    FormatCatalogue(const FormatCatalogue&) = delete;
    FormatCatalogue& operator=(const FormatCatalogue&) = delete;

private:
    FormatCatalogue() = default;
    bool parse(const QByteArray& json, QString* error);
    // One function per kind of entry, each adding what it finds wrong to m_problems.
    void parseCodec(const QString& key, const QJsonObject& object);
    void parseContainer(const QString& key, const QJsonObject& object);
    void parseCategory(const QJsonObject& topObject);
    void parseFormat(const QJsonObject& object, const FormatCategory& top, FormatCategory& sub);
    void check();

    QHash<uint32_t, FormatCodecInfo> m_codecs;
    QHash<uint32_t, FormatContainerInfo> m_containers;
    QHash<QString, QStringList> m_lists;
    QList<QPair<int, QList<int>>> m_ladder;
    QList<std::shared_ptr<FormatCategory>> m_categories;
    QList<std::shared_ptr<FormatCategory>> m_allCategories;
    QList<std::shared_ptr<FormatItem>> m_items;
    QList<std::shared_ptr<FormatItem>> m_hidden;
    QList<std::shared_ptr<FormatItem>> m_all;
    int m_defaultFormatId = 47;
    int m_customIdBase = 10000;
    QStringList m_legalRisk;
    QStringList m_compressorTitles;
    QStringList m_uniqueTitles;
    QList<int> m_requiredIds;
    QStringList m_problems;
};
