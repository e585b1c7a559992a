// picture hands over to orvane-cli-picture: the one command that needs Qt, which the others
// neither load nor need, so that they run in little memory and without Qt installed.

#include "cli/Commands.h"
#include "cli/PictureCommand.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// On success execv replaces this process, so Launch returns only when something failed, and the
// exit status the caller sees is the drawing program's own.
int Launch(std::span<const std::string> args) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return Fail("orvane-cli picture cannot find its own program: " + error.message());
    // For /opt/orvane/bin/orvane-cli the first candidate is /opt/orvane/bin/orvane-cli-picture,
    // and the second is built from /opt/orvane.
    const std::filesystem::path candidates[] = {self.parent_path() / kPictureProgram,
                                                self.parent_path().parent_path() /
                                                    ORVANE_LIBEXEC_DIR / kPictureProgram};
    std::vector<std::string> words = {kPictureProgram};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of words, so words must not grow or change between here
    // and execv.
    for (std::string& word : words)
        argv.push_back(word.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    for (const std::filesystem::path& program : candidates) {
        if (access(program.c_str(), X_OK) == 0) {
            execv(program.c_str(), argv.data());
            return Fail("orvane-cli picture cannot start " + program.string() + ": " +
                        std::strerror(errno));
        }
    }
    // Reached only when neither candidate can be executed; a candidate that is found but fails to
    // start has already returned its own error.
    return Fail(std::string("orvane-cli picture needs ") + kPictureProgram + " in " +
                candidates[1].parent_path().string() + "; reinstall Orvane with the window");
}

const CliCommand kPictureCommands[] = {{"picture", kPictureUsage, kPictureSummary, Launch}};

} // namespace

std::span<const CliCommand> PictureCommands() {
    return kPictureCommands;
}
