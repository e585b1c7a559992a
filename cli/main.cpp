// orvane-cli: the librarian's commands for dumps of the Alesis MMT-8.

#include "cli/Commands.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <vector>

namespace {

std::vector<CliCommand> AllCommands() {
    std::vector<CliCommand> commands;
    for (auto area : {CoreCommands(), CompareCommands(), MidiFileCommands(), MidiCommands(),
                      SettingsCommands()})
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
        // The space depends on the usage text, so a command without arguments, such as settings,
        // leaves no trailing blank.
        std::cout << "  " << command.name << (*command.usage ? " " : "") << command.usage
                  << "\n      " << command.summary << '\n';
    }
    std::cout << "\nOptions:\n  --help     show this help\n  --version  show the version\n";
}

} // namespace

namespace {

int Run(int argc, char** argv) {
    const std::vector<CliCommand> commands = AllCommands();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        // Help shown for lack of a command counts as a usage error, while help that was asked for
        // returns kExitOk.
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
            // A view into args, which lives until Run returns and so outlasts the command.
            const std::span<const std::string> rest(args.begin() + 1, args.end());
            for (const std::string& arg : rest) {
                // Looked for among all the arguments before the command starts, so "send FILE.syx
                // --help" sends nothing.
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

// Must throw: a handler that returned would make operator new try again. A later call frees a null
// pointer, which does nothing, and throws once more.
void OnOutOfMemory() {
    std::free(reserve);
    reserve = nullptr;
    throw std::bad_alloc();
}

} // namespace

int main(int argc, char** argv) {
    // Set aside before the handler is installed and before any command can use up memory. If
    // malloc fails, reserve is null and the handler still works.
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
