/*
 * Gathers the fixed strings of the converter so that its code shares one spelling of each. They
 * are inline variables, so the files that include this header share a single QString object per
 * name. The texts are plain literals that do not pass through tr(), so a Qt translator does not
 * change them.
 */
#pragma once

#include <QString>

// Settings of the image converter.
inline const QString kICOutputFormat = QStringLiteral("kICOutputFormat");
// The text differs from the constant's name, unlike kICOutputFormat, so a search for uses should
// cover both spellings.
inline const QString kICImagePathKey = QStringLiteral("imagePath");

// Texts of the image converter window.
inline const QString kICWindowTitle = QStringLiteral("Image Converter");
// The colon belongs to the text, here and in kICConvertingImages, so code showing them need not
// add one.
inline const QString kICOutputLabel = QStringLiteral("Output:");
inline const QString kICOutputFormatLabel = QStringLiteral("Convert all images to");
inline const QString kICConvertAll = QStringLiteral("Convert All");
inline const QString kICDeleteAll = QStringLiteral("Delete All");
inline const QString kICAddImages = QStringLiteral("Add Images");
inline const QString kICSelectAll = QStringLiteral("Select All");
inline const QString kICStartup = QStringLiteral("Add or Drag files here to start conversion.");
inline const QString kICOther = QStringLiteral("Other...");
inline const QString kICPreview = QStringLiteral("Preview");
inline const QString kICOpenFileLocation = QStringLiteral("Open File Location");
inline const QString kICDelete = QStringLiteral("Delete");
inline const QString kICClearConverted = QStringLiteral("Clear converted task");
inline const QString kICAttribute = QStringLiteral("Attribute");
inline const QString kICWaiting = QStringLiteral("Waiting...");
inline const QString kICConvertingImages = QStringLiteral("Converting images:");
inline const QString kICNoWritePrivilege =
    QStringLiteral("No write privilege for the target directory, please specify a new directory.");
inline const QString kICDeleteAllQuestion = QStringLiteral("Are you sure you want to delete all the tasks?");
inline const QString kICDeleteQuestion = QStringLiteral("Are you sure you want to delete this task\uFF1F");
inline const QString kICConvertedSuffix = QStringLiteral("_converted");
