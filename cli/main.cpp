// orvane-cli: the librarian's commands for dumps of the Alesis MMT-8.

#include "cli/Commands.h"

#include "sysex/SysexFile.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <vector>

namespace {

std::vector<CliCommand> AllCommands() {
    std::vector<CliCommand> commands;
    for (auto area : {CoreCommands(), MidiFileCommands(), MidiCommands(), SettingsCommands()})
        commands.insert(commands.end(), area.begin(), area.end());
#ifdef ORVANE_PICTURE
    commands.insert(commands.end(), PictureCommands().begin(), PictureCommands().end());
#endif
    return commands;
}

void PrintHelp(const std::vector<CliCommand>& commands) {
    std::cout << "Usage: orvane-cli COMMAND [ARGS]\n"
                 "Librarian for the memory dumps of the Alesis MMT-8 sequencer.\n\n"
                 "Commands:\n";
    for (const CliCommand& command : commands) {
        std::cout << "  " << command.name << (*command.usage ? " " : "") << command.usage
                  << "\n      " << command.summary << '\n';
    }
    std::cout << "\nOptions:\n  --help     show this help\n  --version  show the version\n";
}

} // namespace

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
    if (!LoadSysexFile(document, path, message, DamagedDump::Refuse, &report)) {
        if (report.damaged)
            message += "orvane-cli resave --salvage IN.syx OUT.syx keeps what can be read\n";
        return false;
    }
    if (!report.note.empty())
        PrintMessage(report.note);
    return true;
}

bool ParseNumber(std::string_view text, unsigned long min, unsigned long max,
                 unsigned long& value) {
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

namespace {

int Run(int argc, char** argv) {
    const std::vector<CliCommand> commands = AllCommands();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintHelp(commands);
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(commands);
        return kExitOk;
    }
    if (args[0] == "--version") {
        std::cout << "orvane-cli " ORVANE_VERSION "\n";
        return kExitOk;
    }
    for (const CliCommand& command : commands) {
        if (args[0] == command.name) {
            const std::span<const std::string> rest(args.begin() + 1, args.end());
            for (const std::string& arg : rest) {
                if (arg == "--help") {
                    std::cout << "Usage: orvane-cli " << command.name << ' ' << command.usage
                              << "\n"
                              << command.summary << '\n';
                    return kExitOk;
                }
            }
            return command.run(rest);
        }
    }
    std::cerr << "orvane-cli: unknown command \"" << args[0] << "\"; try orvane-cli --help\n";
    return kExitUsage;
}

// Address space set aside at the start and given back when an allocation fails: destructors
// on the way to the message may allocate (a JSON tree does) and must not end the process.
constexpr size_t kReserveSize = 256 * 1024;
void* reserve = nullptr;

void OnOutOfMemory() {
    std::free(reserve);
    reserve = nullptr;
    throw std::bad_alloc();
}

} // namespace

int main(int argc, char** argv) {
    reserve = std::malloc(kReserveSize);
    std::set_new_handler(OnOutOfMemory);
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Written without allocating: there is no memory left for a string.
        std::fputs("Not enough memory\n", stderr);
        return kExitFailure;
    }
}
