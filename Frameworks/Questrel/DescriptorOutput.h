#pragma once

#include <cstdint>

struct AVIOContext;

// A muxer's output written straight to a file that is already open (a placed file's descriptor),
// so the file protocol never opens the name again and cannot follow a link planted there. Every
// write reaches the file before it returns, so a muxer that reads its output back by name while
// writing (the fast-start pass) sees all of it. The descriptor stays the caller's. One thread.
class DescriptorOutput {
public:
    explicit DescriptorOutput(int fd);
    ~DescriptorOutput();
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    // Null when there was no memory for it.
    AVIOContext* context() const { return m_context; }
    // Writes what is buffered and frees the context; 0 or the first AVERROR code of any write.
    int close();

private:
    static int writePacket(void* opaque, uint8_t* data, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);

    int m_fd = -1;
    AVIOContext* m_context = nullptr;
    int m_error = 0;
};
