/*
 * Turns the file layer's false results into exceptions that carry its message, and tracks whether
 * the stream is closed, reading or writing. The mode is only recorded for callers to query; Read
 * and Write do not check it.
 */
#include "streams/MidiFileStream.h"

#include "streams/Exceptions.h"

// Whatever was open is closed first, even when newMode is then refused. Writing creates the file
// or empties an existing one.
bool CMidiFileStream::Open(const std::string& path, uint32_t newMode) {
    Close();
    if (newMode != Reading && newMode != Writing)
        return false;
    std::string message;
    const bool opened =
        newMode == Reading
            ? file.Open(path, message, CDiskFile::Access::Read, CDiskFile::Creation::OpenExisting)
            : file.Open(path, message, CDiskFile::Access::Write, CDiskFile::Creation::CreateAlways);
    if (!opened)
        throw CMidiFileException(message);
    // Set only after success, so a failed open leaves the mode at Closed.
    mode = newMode;
    return true;
}

bool CMidiFileStream::Close() {
    const bool wasOpen = file.IsOpen();
    file.Close();
    mode = Closed;
    return wasOpen;
}

uint32_t CMidiFileStream::Read(void* buffer, uint32_t n) {
    std::string message;
    // Starts at 0 because the file layer leaves it alone when n is 0.
    uint32_t bytesRead = 0;
    if (!file.Read(buffer, n, message, &bytesRead))
        throw CMidiFileException(message);
    return bytesRead;
}

void CMidiFileStream::Write(const void* buffer, uint32_t n) {
    std::string message;
    // A short write fails with the disk-full text, so success means every byte went out.
    if (!file.Write(buffer, n, message))
        throw CMidiFileException(message);
}

int64_t CMidiFileStream::Seek(int64_t distance, CDiskFile::Origin origin) {
    std::string message;
    const int64_t position = file.Seek(distance, origin, message);
    if (position < 0)
        throw CMidiFileException(message);
    return position;
}

void CMidiFileStream::Flush() {
    std::string message;
    if (!file.Flush(message))
        throw CMidiFileException(message);
}
