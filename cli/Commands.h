#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

class CMmt8Document;

// Exit statuses of every command.
enum : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

struct CliCommand {
    const char* name;
    const char* usage; // arguments after the command's name
    const char* summary;
    int (*run)(std::span<const std::string> args);
};

// The commands of each area, in the order --help lists them.
std::span<const CliCommand> CoreCommands();
std::span<const CliCommand> CompareCommands();
std::span<const CliCommand> MidiCommands();
std::span<const CliCommand> MidiFileCommands();
std::span<const CliCommand> SettingsCommands();
// picture, where the build has Qt: the only command that starts it.
std::span<const CliCommand> PictureCommands();

// Shared helpers for the commands.
int UsageError(const CliCommand& command, const std::string& problem);
// A message on standard error, with a line feed when it has none.
void PrintMessage(const std::string& message);
// PrintMessage, then the failure status.
int Fail(const std::string& message);
// Loads a dump as every command reads one: a damaged dump is refused with a word on how to
// salvage it; a note on what the load corrects goes to standard error.
bool LoadDumpFile(CMmt8Document& document, const std::string& path, std::string& message);
bool ParseNumber(std::string_view text, unsigned long min, unsigned long max, unsigned long& value);
