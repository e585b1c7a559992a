// settings: where the settings file lies and what the program takes from it.

#include "cli/Commands.h"

#include "settings/AppSettings.h"

#include <iostream>

namespace {

int RunSettings(std::span<const std::string> args) {
    if (!args.empty())
        return UsageError(SettingsCommands()[0], "unexpected argument \"" + args[0] + "\"");
    // Declared outside the block because settings is built on key, which must outlive it.
    CRegistryKey key("Tamsel", "Orvane");
    {
        CAppSettings settings(key);
        std::cout << "Settings file: "
                  << (key.GetFilePath().empty() ? "(none: no home folder)" : key.GetFilePath())
                  << '\n';
        // A file error does not end the command: the values in use are still listed below, and the
        // exit code stays kExitOk.
        if (key.GetFileError() != 0) {
            std::cout << "Not readable, so defaults are used and the file is left alone: "
                      << key.GetFileMessage();
        }
        if (key.GetKeptLineCount() > 0) {
            std::cout << "Unreadable lines, kept in the file as comments: "
                      << key.GetKeptLineCount() << '\n';
        }
        // The list comes from the class's own table, not from the file, so a setting shows its
        // value whether or not the file mentions it.
        for (const CAppSettings::Setting& setting : CAppSettings::Settings())
            std::cout << setting.name << ' ' << settings.GetValueText(setting) << '\n';
    }
    return kExitOk;
}

const CliCommand kCommands[] = {
    {"settings", "", "Show where the settings file is and every setting's value.", RunSettings},
};

} // namespace

std::span<const CliCommand> SettingsCommands() {
    return kCommands;
}
