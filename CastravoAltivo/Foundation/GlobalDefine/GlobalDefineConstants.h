#pragma once

#include <QString>

// User-defaults keys of the GIF maker's folders (plain path texts).
inline const QString kGifPhotoExportDirectoryURL = QStringLiteral("KGifPhotoExportDirectoryURL");
inline const QString kGifPhotoImportDirectoryURL = QStringLiteral("KGifPhotoImportDirectoryURL");

// The extensions each kind of import takes, each entry ended by ";". The texts are kept exactly as
// defined (the spaces before "pdd" and "x3f" and the repeated entries included); look an extension
// up with extensionListContains, never as a substring ("mpg" is not "mpga").
inline const QString DefaultImportVideoExt = QStringLiteral(
    "mts;m2ts;mov;mp4;m4v;wmv;asf;flv;f4v;dat;m2v;dpg;mpg;mpeg;ps;vob;mod;evo;ts;trp;tod;avi;3gp;3gpp;3g2;divx;mkv;dv;"
    "dif;dv-avi;rm;rmvb;ogm;ogv;webm;m2t;ifo;bup;tp;mxf;dvr-ms;nsv;");
inline const QString DefaultImportAudioExt = QStringLiteral(
    "mp3;m4a;wma;m4r;aac;ac3;aiff;caf;wav;ape;flac;alac;mka;ogg;mp2;amr;aif;au;mpa;ra;ram;amr;3ga;cda;dts;dtshd;iff;"
    "atrac;mpga;oga;nsa;sd;sd2;m4b;m4p;");
inline const QString DefaultImportImageExt = QStringLiteral(
    "bmp;dib;rle;jpeg;jfif;jpg;jpe;jpeg 2000;j2k;jp2;jpc;j2c;png;psd; pdd;pcd;tiff;tif;fax;g3n;g3f;ico;gif;wmf;emf;wmz;"
    "emz;pcx;dcx;cut;pxm;ppm;pbm;pgm;tga;targa;vda;icb;vst;win;crw;cr2;nef;pef;raf; x3f;raw;bay;orf;mrw;srf;mrw;");

// The title of a device without a name, and of an Android device without one.
inline const QString kDefaultOtherDeviceName = QStringLiteral("Mobile device");
inline const QString kDefaultAndroidDeviceName = QStringLiteral("Android device");

// Posted when the application is about to quit; running work stops.
inline const QString AppWillQuitNotification = QStringLiteral("AppWillQuitNotification");
