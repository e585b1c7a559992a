#pragma once

#include <cstdint>
#include <span>
#include <string>

// A thin POSIX file whose every failure yields a ready-made message naming the file and the
// system's reason.
class CDiskFile {
public:
    enum class Access { Read, Write };
    enum class Creation { OpenExisting, CreateAlways };
    enum class Origin { Begin, Current, End };

    CDiskFile() { SetError(0); }
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;
    virtual ~CDiskFile();

    virtual bool Open(const std::string& path, std::string& message, Access access,
                      Creation creation);
    virtual void Close();
    bool Read(void* buffer, uint32_t n, std::string& message, uint32_t* bytesRead = nullptr);
    bool Write(const void* buffer, uint32_t n, std::string& message,
               uint32_t* bytesWritten = nullptr);
    // The new position, or -1 on failure.
    int64_t Seek(int64_t distance, Origin origin, std::string& message);
    bool Flush(std::string& message);

    bool IsOpen() const { return handle >= 0; }
    const std::string& GetPath() const { return path; }
    uint32_t GetErrorCode() const { return errorCode; }
    const std::string& GetErrorText() const { return errorText; }

protected:
    void SetError(int code);
    std::string FormatError(const char* format) const;

    int handle = -1;
    uint32_t errorCode = 0;
    std::string errorText;
    std::string path;
};

// A file mapped whole and read-only; an empty file is refused.
class CMappedFile : public CDiskFile {
public:
    CMappedFile() = default;
    ~CMappedFile() override;

    bool Open(const std::string& path, std::string& message, Access access = Access::Read,
              Creation creation = Creation::OpenExisting) override;
    void Close() override;

    const uint8_t* GetView() const { return view; }
    uint32_t GetFileSize() const { return fileSize; }
    std::span<const uint8_t> Bytes() const { return {view, fileSize}; }

private:
    uint8_t* view = nullptr;
    uint32_t fileSize = 0;
};

// Replaces the file at a path whole or not at all. Begin opens a private temporary file with a
// name nobody can guess in the same folder (so that a target that cannot be written is known
// before the bytes are ready) and removes the temporaries that killed saves of the same target
// left; Commit writes the bytes, gives them the target's mode, owner and group (as far as this
// user may), flushes them to disk and renames the temporary over the target. A link stays a
// link: the file it points at is replaced, or created when it is missing; a link that another
// user planted in a folder everyone may write is refused. A hard link to the target keeps the
// old bytes. Destroyed without a successful Commit, it removes its temporary. Messages name the
// target.
class CFileReplacement {
public:
    CFileReplacement() = default;
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;
    ~CFileReplacement();

    bool Begin(const std::string& path, std::string& message);
    bool Commit(std::span<const uint8_t> bytes, std::string& message);

private:
    void Abandon();
    bool Fail(const char* format, int code, std::string& message);

    std::string path;
    std::string target;
    std::string folder;
    std::string temporary;
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
    bool exists = false;
    int fd = -1;
};

// Replaces the file at path with the given bytes so that a failure leaves the previous file
// intact: the bytes go to a temporary file in the same folder, which is flushed to disk and
// renamed over the target. Messages name the target.
bool SaveFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                        std::string& message);
