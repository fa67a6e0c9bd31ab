/*
 * Turns the stored fields into a libetpan MIME tree and writes that tree out as bytes. render
 * builds the address lists and headers, then a message node, and hangs under it either the text
 * part alone or a multipart holding the text and the attachments. Ownership moves step by step: a
 * handle keeps its object until a libetpan call has taken it and is released only then, so an
 * early return frees what is still held. Part bodies are not copied into the tree, so their bytes
 * must stay in place until it is written.
 */
#include "TWMailMessage.h"

#include "LibetpanHandles.h"
#include "TellwickLog.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>

namespace {

// Header text without line breaks, so no text of ours can start a header of its own.
QByteArray singleLine(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    for (char& c : bytes) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return bytes;
}

// Control characters, tabs included, count as not plain, so text holding them gets encoded; empty
// text is plain.
bool isPlainAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7e) {
            return false;
        }
    }
    return true;
}

// Header text as it goes on the wire: plain when it is printable ASCII, else UTF-8 encoded words
// (RFC 2047) of whole characters, short enough to fold between them.
QByteArray headerText(const QString& text)
{
    const QByteArray bytes = singleLine(text);
    if (isPlainAscii(bytes)) {
        return bytes;
    }
    // 36 bytes make 60 characters: the first word still fits on the "Subject:" line.
    constexpr qsizetype kBytesPerWord = 36;
    QByteArray encoded;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // For "a" and twenty two-byte characters (41 bytes), end starts at 36, inside a character,
        // and backs off to 35; the second word takes the last 6 bytes. The start + 1 bound keeps
        // each pass moving forward even on malformed bytes.
        qsizetype end = std::min(start + kBytesPerWord, bytes.size());
        // Back off continuation bytes so no character is split between two words.
        while (end < bytes.size() && end > start + 1 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
            --end;
        }
        // Decoders drop the space between adjacent encoded words, so it allows a fold without
        // adding to the text.
        if (!encoded.isEmpty()) {
            encoded += ' ';
        }
        encoded += "=?UTF-8?B?" + bytes.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    return encoded;
}

// libetpan releases its strings with free, hence strdup and not new. Empty bytes give an empty
// string, not null.
char* duplicate(const QByteArray& bytes)
{
    return strdup(bytes.constData());
}

// A mailbox or address list of libetpan holding `addresses`; null when one cannot be added.
template <typename List, auto NewEmpty, auto AddMailbox> List buildList(const QList<TWMailAddress>& addresses)
{
    List list(NewEmpty());
    for (const TWMailAddress& address : addresses) {
        char* name = address.displayName.isEmpty() ? nullptr : duplicate(headerText(address.displayName));
        char* email = duplicate(singleLine(address.email));
        // The list owns both strings only once the add succeeds; until then they are freed here.
        // An empty `addresses` skips the loop and gives an empty list, not null.
        if (!list || AddMailbox(list.get(), name, email) != MAILIMF_NO_ERROR) {
            std::free(name);
            std::free(email);
            return nullptr;
        }
    }
    return list;
}

TWEtpan::MailboxList mailboxList(const QList<TWMailAddress>& addresses)
{
    return buildList<TWEtpan::MailboxList, mailimf_mailbox_list_new_empty, mailimf_mailbox_list_add_mb>(addresses);
}

TWEtpan::AddressList addressList(const QList<TWMailAddress>& addresses)
{
    return buildList<TWEtpan::AddressList, mailimf_address_list_new_empty, mailimf_address_list_add_mb>(addresses);
}

// A leaf part whose body points into `data`, which must outlive the part.
TWEtpan::Mime leafPart(const char* contentType, TWEtpan::MimeFields fields, const QByteArray& data)
{
    TWEtpan::MimeContent content(mailmime_content_new_with_str(contentType));
    if (!content || !fields) {
        return nullptr;
    }
    TWEtpan::Mime part(mailmime_new_empty(content.get(), fields.get()));
    if (!part) {
        return nullptr;
    }
    // The part owns both from here on; releasing them before the null check above would leak them
    // on failure.
    content.release();
    fields.release();
    if (mailmime_set_body_text(part.get(), const_cast<char*>(data.constData()), static_cast<size_t>(data.size())) !=
        MAILIMF_NO_ERROR) {
        return nullptr;
    }
    return part;
}

TWEtpan::Mime textPart(const QByteArray& utf8)
{
    TWEtpan::Mime part = leafPart(
        "text/plain", TWEtpan::MimeFields(mailmime_fields_new_encoding(MAILMIME_MECHANISM_QUOTED_PRINTABLE)), utf8);
    if (!part) {
        return nullptr;
    }
    // Without this parameter a reader takes text/plain to be US-ASCII.
    mailmime_parameter* charset =
        mailmime_param_new_with_data(const_cast<char*>("charset"), const_cast<char*>("UTF-8"));
    if (!charset || clist_append(part->mm_content_type->ct_parameters, charset) != 0) {
        if (charset) {
            mailmime_parameter_free(charset);
        }
        return nullptr;
    }
    return part;
}

TWEtpan::Mime attachmentPart(const TWMailMessage::Attachment& attachment)
{
    char* fileName = duplicate(singleLine(attachment.fileName));
    TWEtpan::MimeFields fields(
        mailmime_fields_new_filename(MAILMIME_DISPOSITION_TYPE_ATTACHMENT, fileName, MAILMIME_MECHANISM_BASE64));
    if (!fields) {
        std::free(fileName);
        return nullptr;
    }
    // The body points into the caller's attachment, which is why it is passed by reference down
    // from m_attachments and never copied on the way.
    return leafPart(attachment.contentType.toLatin1().constData(), std::move(fields), attachment.data);
}

// Hands `part` to `parent` when libetpan takes it; the caller keeps it (and frees it) otherwise.
bool addPart(mailmime* parent, TWEtpan::Mime& part)
{
    // Accepts a null part, so callers can pass on a failed build without a check of their own.
    if (!part || mailmime_smart_add_part(parent, part.get()) != MAILIMF_NO_ERROR) {
        return false;
    }
    part.release();
    return true;
}

} // namespace

bool TWMailMessage::addAttachmentFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcTellwick, "attachment not read: %s", qUtf8Printable(file.errorString()));
        return false;
    }
    Attachment attachment;
    attachment.data = file.readAll();
    // readAll has no failure result of its own, so an error shows only here; an empty file passes
    // and is attached with no data.
    if (file.error() != QFileDevice::NoError) {
        qCWarning(lcTellwick, "attachment not read: %s", qUtf8Printable(file.errorString()));
        return false;
    }
    attachment.fileName = QFileInfo(path).fileName();
    attachment.contentType = QStringLiteral("application/octet-stream");
    m_attachments.append(attachment);
    return true;
}

QList<TWMailAddress> TWMailMessage::allRecipients() const
{
    // Duplicates stay: an address in both To and Cc is listed twice.
    return m_to + m_cc + m_bcc;
}

QByteArray TWMailMessage::render() const
{
    TWEtpan::MailboxList from = mailboxList(m_from);
    // A null list leaves the header out. The check below therefore asks for a list only where
    // there are addresses, to tell "none" from "failed".
    TWEtpan::AddressList to = m_to.isEmpty() ? nullptr : addressList(m_to);
    TWEtpan::AddressList cc = m_cc.isEmpty() ? nullptr : addressList(m_cc);
    char* subject = duplicate(headerText(m_subject));
    if (!from || (!m_to.isEmpty() && !to) || (!m_cc.isEmpty() && !cc) || !subject) {
        std::free(subject);
        qCWarning(lcTellwick, "message not rendered: its addresses could not be built");
        return {};
    }
    // The fields take the lists and the subject; with their Date and Message-ID made here.
    TWEtpan::ImfFields fields(mailimf_fields_new_with_data(from.get(), nullptr, nullptr, to.get(), cc.get(), nullptr,
                                                           nullptr, nullptr, subject));
    if (!fields) {
        std::free(subject);
        qCWarning(lcTellwick, "message not rendered: no header could be built");
        return {};
    }
    // The fields own the lists and the subject now, so later exits must not free the subject.
    from.release();
    to.release();
    cc.release();

    TWEtpan::Mime message(mailmime_new_message_data(nullptr));
    if (!message) {
        return {};
    }
    mailmime_set_imf_fields(message.get(), fields.release());

    // A named local, because the text part points into it until mailmime_write_mem has run.
    const QByteArray bodyUtf8 = m_body.toUtf8();
    TWEtpan::Mime text = textPart(bodyUtf8);
    if (m_attachments.isEmpty()) {
        if (!addPart(message.get(), text)) {
            qCWarning(lcTellwick, "message not rendered: the text part could not be built");
            return {};
        }
    } else {
        TWEtpan::Mime mixed(mailmime_multiple_new("multipart/mixed"));
        // Taken before addPart empties `mixed`; it stays valid because the message then owns the
        // node. The text goes in first, ahead of the attachments.
        mailmime* mixedPart = mixed.get();
        if (!addPart(message.get(), mixed) || !addPart(mixedPart, text)) {
            qCWarning(lcTellwick, "message not rendered: the multipart body could not be built");
            return {};
        }
        for (const Attachment& attachment : m_attachments) {
            TWEtpan::Mime part = attachmentPart(attachment);
            if (!addPart(mixedPart, part)) {
                qCWarning(lcTellwick, "message not rendered: an attachment part could not be built");
                return {};
            }
        }
    }

    TWEtpan::String out(mmap_string_new(""));
    int column = 0;
    if (!out || mailmime_write_mem(out.get(), &column, message.get()) != MAILIMF_NO_ERROR) {
        qCWarning(lcTellwick, "message not rendered: libetpan could not write it");
        return {};
    }
    // Copies by length while `out` still owns the buffer.
    return QByteArray(out->str, static_cast<qsizetype>(out->len));
}
