#pragma once

#include <taglib/tiostream.h>

#include <QString>

#include <string>

// A TagLib stream over a file descriptor the caller owns and keeps open. Unlike TagLib's own file
// stream it checks every read and write: the first failure is kept (`failed`, `failure`) and
// every later write is refused, so a tag writer that ignores short writes cannot report success
// over a truncated file.
class TagwellFdStream : public TagLib::IOStream {
public:
    TagwellFdStream(int fd, const QString& name, bool readOnly);

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector& data) override;
    void insert(const TagLib::ByteVector& data, unsigned long start = 0, unsigned long replace = 0) override;
    void removeBlock(unsigned long start = 0, unsigned long length = 0) override;
    bool readOnly() const override;
    bool isOpen() const override;
    void seek(long offset, Position p = Beginning) override;
    long tell() const override;
    long length() override;
    void truncate(long length) override;

    bool failed() const { return !m_failure.isEmpty(); }
    QString failure() const { return m_failure; }

private:
    bool writeAt(long offset, const char* data, long size);
    bool moveTail(long from, long to); // moves the bytes from `from` to the end so they start at `to`
    void fail(const QString& what, int error);

    int m_fd;
    std::string m_name;
    bool m_readOnly;
    long m_position = 0;
    QString m_failure;
};
