#pragma once

#include <exception>
#include <string>

// The stream and file layer is the only one that throws; everything else reports through
// a false result and a message string.
class CMessageException : public std::exception {
public:
    explicit CMessageException(std::string text) : message(std::move(text)) {}
    const std::string& GetMessage() const { return message; }
    const char* what() const noexcept override { return message.c_str(); }

private:
    std::string message;
};

class CStreamException : public CMessageException {
    using CMessageException::CMessageException;
};

class CMidiFileException : public CMessageException {
    using CMessageException::CMessageException;
};
