/*
 * Gives each libetpan structure an owning pointer type that frees it with the library's matching
 * function, on early returns as well.
 */
#pragma once

// RAII for the libetpan handles of the mail layer, private to the library.

#include <libetpan/libetpan.h>

#include <memory>

namespace TWEtpan {

// The free function is part of the type, so the deleter holds no state. A handle passed to a
// structure that will free it has to leave its pointer through release(), or it is freed twice.
template <auto Release> struct ReleaseWith {
    template <typename T> void operator()(T* handle) const { Release(handle); }
};

using Smtp = std::unique_ptr<mailsmtp, ReleaseWith<mailsmtp_free>>;
using Mime = std::unique_ptr<mailmime, ReleaseWith<mailmime_free>>;
using MimeFields = std::unique_ptr<mailmime_fields, ReleaseWith<mailmime_fields_free>>;
using MimeContent = std::unique_ptr<mailmime_content, ReleaseWith<mailmime_content_free>>;
using ImfFields = std::unique_ptr<mailimf_fields, ReleaseWith<mailimf_fields_free>>;
using MailboxList = std::unique_ptr<mailimf_mailbox_list, ReleaseWith<mailimf_mailbox_list_free>>;
using AddressList = std::unique_ptr<mailimf_address_list, ReleaseWith<mailimf_address_list_free>>;
using String = std::unique_ptr<MMAPString, ReleaseWith<mmap_string_free>>;
using CertificateChain = std::unique_ptr<carray, ReleaseWith<mailstream_certificate_chain_free>>;

} // namespace TWEtpan
