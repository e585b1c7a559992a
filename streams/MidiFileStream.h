#pragma once

#include "streams/DiskFile.h"

#include <cstdint>
#include <string>

// A file opened for reading or writing whose read, write and seek failures throw
// CMidiFileException carrying the file layer's message.
class CMidiFileStream {
public:
    enum Mode : uint32_t { Closed = 0, Reading = 1, Writing = 2 };

    CMidiFileStream() = default;
    CMidiFileStream(const CMidiFileStream&) = delete;
    CMidiFileStream& operator=(const CMidiFileStream&) = delete;
    ~CMidiFileStream() { Close(); }

    // False for a mode other than Reading or Writing; throws when the file cannot be opened.
    bool Open(const std::string& path, uint32_t mode);
    bool Close();
    bool IsReading() const { return mode == Reading; }
    bool IsWriting() const { return mode == Writing; }
    const std::string& GetPath() const { return file.GetPath(); }

    // The number of bytes read: fewer than n at the end of the file.
    uint32_t Read(void* buffer, uint32_t n);
    // Throws unless all n bytes were written.
    void Write(const void* buffer, uint32_t n);
    int64_t Seek(int64_t distance, CDiskFile::Origin origin);
    int64_t Tell() { return Seek(0, CDiskFile::Origin::Current); }
    void Flush();

private:
    uint32_t mode = Closed;
    CDiskFile file;
};
