// The helpers every command shares: usage errors, messages, loading a dump, numbers.

#include "cli/Commands.h"

#include "sysex/SysexFile.h"

#include <iostream>

// Returns the usage status instead of ending the process, so that a command can write it as one
// return statement.
int UsageError(const CliCommand& command, const std::string& problem) {
    std::cerr << "orvane-cli " << command.name << ": " << problem << "\nUsage: orvane-cli "
              << command.name << ' ' << command.usage << '\n';
    return kExitUsage;
}

void PrintMessage(const std::string& message) {
    std::cerr << message;
    if (!message.empty() && message.back() != '\n')
        std::cerr << '\n';
}

int Fail(const std::string& message) {
    PrintMessage(message);
    return kExitFailure;
}

bool LoadDumpFile(CMmt8Document& document, const std::string& path, std::string& message) {
    DumpLoadReport report;
    // The word on salvaging joins the message instead of being printed here, because the caller
    // prints the message when this returns false.
    if (!LoadSysexFile(document, path, message, DamagedDump::Refuse, &report)) {
        if (report.damaged)
            message += "orvane-cli resave --salvage IN.syx OUT.syx keeps what can be read\n";
        return false;
    }
    if (!report.note.empty())
        PrintMessage(report.note);
    return true;
}

// Takes plain decimal digits, so a sign or a space fails. On failure value stays as it was, which
// lets a caller keep a default in it.
bool ParseNumber(std::string_view text, unsigned long min, unsigned long max,
                 unsigned long& value) {
    // Nine digits make at most 999999999, which fits a 32-bit unsigned long, so n cannot overflow
    // below.
    if (text.empty() || text.size() > 9)
        return false;
    unsigned long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + static_cast<unsigned long>(c - '0');
    }
    if (n < min || n > max)
        return false;
    value = n;
    return true;
}
