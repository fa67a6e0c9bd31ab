/*
 * Turns the certificates a mail stream received into GnuTLS handles and runs them through three
 * gates in turn: the bytes must parse, the chain must verify against a freshly filled trust list,
 * and the first certificate must name the host. The first gate that fails returns its text at
 * once, so an empty optional is reached only after all three pass. Handles are held by owning
 * pointers throughout, which lets any of these early returns release what was built so far.
 */
#include "TWTlsPeerCheck.h"

#include "LibetpanHandles.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

namespace {

struct TrustListRelease {
    // The 1 also frees the authorities loaded into the list. The peer's certificates are not in it
    // and have their own owner.
    void operator()(gnutls_x509_trust_list_st* list) const { gnutls_x509_trust_list_deinit(list, 1); }
};
using TrustList = std::unique_ptr<gnutls_x509_trust_list_st, TrustListRelease>;

struct CertificateRelease {
    void operator()(gnutls_x509_crt_int* certificate) const { gnutls_x509_crt_deinit(certificate); }
};
using Certificate = std::unique_ptr<gnutls_x509_crt_int, CertificateRelease>;

QString gnutlsText(int code)
{
    return QString::fromUtf8(gnutls_strerror(code));
}

QString statusText(unsigned status)
{
    // GnuTLS allocates the text, so it is copied into a QString before being freed. If printing
    // fails, the bare number is reported instead.
    gnutls_datum_t text{};
    if (gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &text, 0) != GNUTLS_E_SUCCESS) {
        return QStringLiteral("status %1").arg(status);
    }
    QString result = QString::fromUtf8(reinterpret_cast<const char*>(text.data), static_cast<qsizetype>(text.size));
    // gnutls_free is a variable holding free(): the library has taken no other allocator since 3.3.
    std::free(text.data);
    return result;
}

} // namespace

std::optional<QString> TWTlsPeerCheck(_mailstream* stream, const QString& host, const QString& caFile)
{
    // A null stream gives a null chain and so the same answer as a peer without certificates.
    const TWEtpan::CertificateChain chain(stream ? mailstream_get_certificate_chain(stream) : nullptr);
    if (!chain || carray_count(chain.get()) == 0) {
        return QStringLiteral("the server presented no certificate");
    }

    // GnuTLS wants a plain array of handles, so one vector owns them and the other only lists them
    // in the same order.
    std::vector<Certificate> owned;
    std::vector<gnutls_x509_crt_t> certificates;
    for (unsigned i = 0; i < carray_count(chain.get()); ++i) {
        const auto* der = static_cast<const MMAPString*>(carray_get(chain.get(), i));
        gnutls_x509_crt_t certificate = nullptr;
        int result = gnutls_x509_crt_init(&certificate);
        if (result != GNUTLS_E_SUCCESS) {
            return gnutlsText(result);
        }
        // Owned before the import, so a certificate that fails to parse is still released.
        owned.emplace_back(certificate);
        const gnutls_datum_t datum{reinterpret_cast<unsigned char*>(der->str), static_cast<unsigned>(der->len)};
        result = gnutls_x509_crt_import(certificate, &datum, GNUTLS_X509_FMT_DER);
        if (result != GNUTLS_E_SUCCESS) {
            return QStringLiteral("a certificate of the server could not be read: %1").arg(gnutlsText(result));
        }
        certificates.push_back(certificate);
    }

    gnutls_x509_trust_list_t rawList = nullptr;
    int result = gnutls_x509_trust_list_init(&rawList, 0);
    if (result != GNUTLS_E_SUCCESS) {
        return gnutlsText(result);
    }
    const TrustList trust(rawList);
    // Either source may be empty; the chain then fails below as untrusted.
    gnutls_x509_trust_list_add_system_trust(trust.get(), 0, 0);
    if (!caFile.isEmpty()) {
        const QByteArray path = caFile.toLocal8Bit();
        // The call returns how many certificates it added, or a negative error. Zero is refused
        // too: a configured file that adds nothing fails the check.
        if (gnutls_x509_trust_list_add_trust_file(trust.get(), path.constData(), nullptr, GNUTLS_X509_FMT_PEM, 0, 0) <=
            0) {
            return QStringLiteral("the configured CA file holds no readable certificate");
        }
    }

    // Limits acceptance to chains usable for TLS servers.
    gnutls_typed_vdata_st purpose{};
    purpose.type = GNUTLS_DT_KEY_PURPOSE_OID;
    purpose.data = reinterpret_cast<unsigned char*>(const_cast<char*>(GNUTLS_KP_TLS_WWW_SERVER));
    unsigned status = 0;
    result = gnutls_x509_trust_list_verify_crt2(
        trust.get(), certificates.data(), static_cast<unsigned>(certificates.size()), &purpose, 1, 0, &status, nullptr);
    // The result tells whether verification could run; the verdict is in status, where any set bit
    // means distrust. Both must be zero.
    if (result != GNUTLS_E_SUCCESS) {
        return QStringLiteral("the server's certificate could not be verified: %1").arg(gnutlsText(result));
    }
    if (status != 0) {
        return QStringLiteral("the server's certificate is not trusted: %1").arg(statusText(status));
    }
    const QByteArray hostBytes = host.toUtf8();
    if (!gnutls_x509_crt_check_hostname(certificates.front(), hostBytes.constData())) {
        return QStringLiteral("the server's certificate is for another host");
    }
    return std::nullopt;
}
