#pragma once

#include <QString>

// The supported download sites, each named by its main web domain: the key of a site in the site
// table, in accounts.json, in the keyring's "domain" attribute and in every call.
inline const QString kDomainYouTube = QStringLiteral("youtube.com");
inline const QString kDomainFacebook = QStringLiteral("facebook.com");
inline const QString kDomainVimeo = QStringLiteral("vimeo.com");
inline const QString kDomainLynda = QStringLiteral("lynda.com");
inline const QString kDomainNicovideo = QStringLiteral("nicovideo.jp");

// Members of an account record.
inline const QString kUser = QStringLiteral("username");
inline const QString kPasswd = QStringLiteral("password");

inline const QString kAccountsFileName = QStringLiteral("accounts.json");
// Read by the account sheet: the site whose login failed last.
inline const QString kUDKeyLoginFailedDomain = QStringLiteral("LoginFailedDomain");
