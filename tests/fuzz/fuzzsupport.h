#pragma once
// Shared by the fuzz targets: inputs of the readers that read from a path go through a scratch
// file, and every output buffer is a heap block of exactly the size the code is told, so that
// the address sanitizer sees a single byte written past it.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

namespace fuzz {

// A file of this process that holds the current input.
class ScratchFile {
public:
    explicit ScratchFile(const char* name)
    {
        const char* dir = getenv("TMPDIR");
        m_Path = std::string(dir && *dir ? dir : "/tmp") + "/zevfuzz_" + name + "_" + std::to_string(getpid());
    }
    ~ScratchFile() { remove(m_Path.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Writes the bytes; false when the file cannot be written (the input is then skipped).
    bool Write(const void* data, size_t size) const
    {
        FILE* file = fopen(m_Path.c_str(), "wb");
        if (!file) return false;
        bool written = fwrite(data, 1, size, file) == size;
        return fclose(file) == 0 && written;
    }
    const char* Path() const { return m_Path.c_str(); }

private:
    std::string m_Path;
};

// A buffer of exactly size bytes (size 0 too), holding text cut to fit when it is given.
class ExactBuffer {
public:
    explicit ExactBuffer(size_t size, const std::string& text = std::string())
        : m_Size(size), m_Bytes(new char[size])
    {
        if (size == 0) return;
        size_t n = text.size() < size ? text.size() : size - 1;
        memcpy(m_Bytes.get(), text.data(), n);
        m_Bytes[n] = '\0';
    }
    char* Get() const { return m_Bytes.get(); }
    size_t Size() const { return m_Size; }

private:
    size_t m_Size;
    std::unique_ptr<char[]> m_Bytes;
};

// A text for a C string: what the provider gives, up to its first zero byte.
inline std::string Text(FuzzedDataProvider& input, size_t maxLength)
{
    std::string text = input.ConsumeRandomLengthString(maxLength);
    return text.substr(0, strlen(text.c_str()));
}

// A two-byte code page's lead bytes (those of the Japanese code page), or none: the path and
// text helpers must never step over a terminating zero after a lead byte.
inline bool JapaneseLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc); }

}  // namespace fuzz
