/*
 * Downloads the mail account settings as XML and turns them into a map of decoded strings.
 * GetAccountsInfo fetches the body and hands it to ParseAccountsInfo, which has GetKeyValue look
 * up and decode one element per setting. A failed download or an unusable document gives no map at
 * all, while a missing or undecodable element only leaves its entry out, so callers have to check
 * the entries they need. curl and libxml2 are each set up once, on first use, whichever thread
 * comes first. Two independent converters at the end read Base64 text and leading numbers.
 */
#include "MailSettings.h"

#include "Decode.h"
#include "TellwickLog.h"
#include "nsUtility.h"

#include <QStringDecoder>

#include <climits>
#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

// A settings document is well under a kilobyte; a body far larger is not one.
constexpr std::size_t kMaxReplyBytes = 1024 * 1024;
// Connecting counts towards the total as well: a connection that takes 10 s leaves 20 s for the
// answer.
constexpr long kConnectTimeoutSeconds = 15;
constexpr long kTotalTimeoutSeconds = 30;

// Makes a stateless deleter type out of a free function, so each library object below is released
// on every return path.
template <auto Release> struct ReleaseWith {
    template <typename T> void operator()(T* handle) const { Release(handle); }
};
using CurlHandle = std::unique_ptr<CURL, ReleaseWith<curl_easy_cleanup>>;
using XmlDocument = std::unique_ptr<xmlDoc, ReleaseWith<xmlFreeDoc>>;
// xmlFree is a pointer the library sets, not a function: it is asked for, not read.
void freeXmlText(xmlChar* text)
{
    xmlFreeFunc release = nullptr;
    if (xmlMemGet(&release, nullptr, nullptr, nullptr) == 0 && release) {
        release(text);
    }
}
using XmlText = std::unique_ptr<xmlChar, ReleaseWith<freeXmlText>>;

size_t appendReply(char* data, size_t size, size_t count, void* user)
{
    auto* reply = static_cast<QByteArray*>(user);
    const size_t bytes = size * count;
    // Tested before appending, so the reply cannot outgrow the limit: a body of exactly 1048576
    // bytes passes, one byte more stops the transfer.
    if (static_cast<std::size_t>(reply->size()) + bytes > kMaxReplyBytes) {
        return 0; // stops the transfer with a write error
    }
    reply->append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

// One verified HTTPS GET without extra headers; the body of a 2xx answer.
std::optional<QByteArray> fetch(const QString& url, const QString& caFile)
{
    // The global set-up has to come before the first handle, and call_once keeps two threads from
    // running it at the same time.
    static std::once_flag curlInit;
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    CurlHandle curl(curl_easy_init());
    if (!curl) {
        qCWarning(lcTellwick, "error:the HTTP client could not be created");
        return std::nullopt;
    }
    // libcurl writes into the reply and the error text during the transfer, so both have to stay
    // in place until it is over.
    QByteArray reply;
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray caBytes = caFile.toUtf8();
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, urlBytes.constData());
    // Any other scheme, plain http included, makes the transfer fail.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate name the host in the URL, in addition to the chain
    // check set before it.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBytes.isEmpty()) {
        // The system's CA folder, libcurl's default here, stays trusted beside this file.
        curl_easy_setopt(handle, CURLOPT_CAINFO, caBytes.constData());
    }
    // Keeps libcurl from using signals for its timeouts, which does not go together with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendReply);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        // The buffer starts out zeroed, so an empty first byte means that libcurl left no detail
        // and the general text for the code is logged.
        qCWarning(lcTellwick, "error:%s (%d)", errorText[0] ? errorText : curl_easy_strerror(result),
                  static_cast<int>(result));
        return std::nullopt;
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // An HTTP error still counts as a completed transfer, so the status needs its own test.
    // Redirects are not followed unless libcurl is told to, so a 302 ends here just like a 404.
    if (status < 200 || status > 299) {
        qCWarning(lcTellwick, "error:the mail settings service answered HTTP %ld", status);
        return std::nullopt;
    }
    return reply;
}

const xmlNode* firstChildElement(const xmlNode* parent, const char* name)
{
    // Looks at direct children only, in document order: a deeper element is not found, and of two
    // with the same name the first one counts. The comparison is case-sensitive.
    for (const xmlNode* child = parent->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0) {
            return child;
        }
    }
    return nullptr;
}

// UTF-8 to a string byte for byte: a leading U+FEFF is text here, not a mark to drop. Nothing
// when the bytes are not UTF-8.
std::optional<QString> exactUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error; otherwise the decoder would keep it
    // and wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

std::optional<QString> GetKeyValue(const _xmlNode* root, const char* name, const std::wstring& mailSettingsKey)
{
    if (!root || !name) {
        return std::nullopt;
    }
    const xmlNode* element = firstChildElement(root, name);
    if (!element) {
        return std::nullopt;
    }
    // The call returns a newly allocated string with the text of the element and its descendants,
    // hence the owning pointer.
    const XmlText content(xmlNodeGetContent(element));
    const std::string scrambled = content ? reinterpret_cast<const char*>(content.get()) : "";
    std::wstring wideValue;
    nsUtility::utf8string_to_wstring(scrambled, wideValue);
    const std::unique_ptr<wchar_t[]> decoded = Decode(wideValue.c_str(), mailSettingsKey.c_str());
    // A value that Decode refuses looks the same to the caller as a missing element.
    if (!decoded) {
        return std::nullopt;
    }
    std::string utf8;
    nsUtility::wstring_to_utf8string(std::wstring(decoded.get()), utf8);
    // Decode answers valid UTF-8 or nothing at all.
    return exactUtf8(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size()))).value_or(QString());
}

std::optional<QVariantMap> GetAccountsInfo(const QString& url, const QString& mailSettingsKey, const QString& caFile)
{
    // Tested before the request, since without a key no answer could be decoded.
    if (mailSettingsKey.isEmpty()) {
        qCWarning(lcTellwick, "error:no mail-settings key is configured");
        return std::nullopt;
    }
    const std::optional<QByteArray> body = fetch(url, caFile);
    if (!body) {
        return std::nullopt;
    }
    return ParseAccountsInfo(*body, mailSettingsKey);
}

std::optional<QVariantMap> ParseAccountsInfo(const QByteArray& body, const QString& mailSettingsKey)
{
    std::wstring key;
    nsUtility::utf8string_to_wstring(mailSettingsKey.toStdString(), key);
    // Tested here as well, because this function can be called directly with a body from
    // elsewhere.
    if (key.empty()) {
        qCWarning(lcTellwick, "error:no mail-settings key is configured");
        return std::nullopt;
    }
    // The parser sets up its globals once, before any thread parses.
    static std::once_flag xmlInit;
    std::call_once(xmlInit, [] { xmlInitParser(); });
    // Lenient about ill-formed markup, and never reaches out for anything the document names.
    const XmlDocument document(
        xmlReadMemory(body.constData(), static_cast<int>(body.size()), nullptr, nullptr,
                      XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // Recovery can yield a document without a root element, so both are tested.
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!root) {
        qCWarning(lcTellwick, "error:the mail settings reply (%lld bytes) is not an XML document",
                  static_cast<long long>(body.size()));
        return std::nullopt;
    }
    QVariantMap settings;
    for (const char* name :
         {kMailSettingHostname, kMailSettingPort, kMailSettingUsername, kMailSettingPassword, kMailSettingAddress}) {
        if (const std::optional<QString> value = GetKeyValue(root, name, key)) {
            settings.insert(QString::fromLatin1(name), *value);
        } else {
            qCInfo(lcTellwick, "mail settings reply has no element \"%s\"", name);
        }
    }
    return settings;
}

std::optional<QString> decodeString(const QString& base64)
{
    // Padding is required: a text of 6 characters is refused, as 6 % 4 is 2, even if its
    // characters are valid Base64.
    if (base64.isEmpty() || base64.size() % 4 != 0) {
        return std::nullopt;
    }
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns characters beyond Latin-1 into "?", which the strict decoder refuses.
    if (!decoded) {
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(*decoded);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    return text;
}

int leadingIntValue(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        // Clamped at each digit, so a long run of digits cannot overflow: the largest intermediate
        // value is 2147483647 * 10 + 9, which fits a long long. "99999999999" gives 2147483647,
        // and "25abc" stops at 25.
        value = std::min<long long>(value * 10 + (text.at(i).unicode() - u'0'), INT_MAX);
    }
    // The sign is applied after clamping, so the lowest result is -2147483647. Text without
    // digits, a lone "-" included, gives 0.
    return static_cast<int>(negative ? -value : value);
}
