// ports, receive, send and device: the dump transfer with the MMT-8 over MIDI.

#include "cli/Commands.h"
#include "cli/NewFile.h"

#include "midi/MidiTransfer.h"
#include "midi/OpenDevices.h"
#include "midi/Player.h"
#include "midi/SystemPorts.h"
#include "midi/jack/JackDevice.h"
#include "model/ImageCodec.h"
#include "model/MemoryCompare.h"
#include "model/Mmt8Document.h"
#include "perform/Performance.h"
#include "settings/AppSettings.h"
#include "settings/RegistryKey.h"
#include "streams/DiskFile.h"
#include "streams/Format.h"
#include "sysex/SysexFile.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

namespace {

// The one link between the signal handler and the work: the transfers, the play loop and the
// simulated device look at it. It is never set back to false, so one signal is enough to end a
// command.
std::atomic<bool> interrupted{false};

// A signal handler may do very little, so it just stores the flag; the loops act on it the next
// time they look.
void OnSignal(int) {
    interrupted = true;
}

// From here on Ctrl+C no longer ends the process by itself. The commands therefore call this after
// checking their arguments, shortly before the work that looks at interrupted.
void CatchInterrupts() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

// Shows what the transfer reports as lines on the terminal; a time limit or Ctrl+C cancels.
class CCliProgress : public IMidiProgress {
public:
    // The time limit runs from the construction, so the object has to be made right before the
    // transfer runs. Without a timeout there is no deadline and only a signal cancels.
    explicit CCliProgress(std::optional<std::chrono::seconds> timeout) {
        if (timeout)
            deadline = std::chrono::steady_clock::now() + *timeout;
    }

    // Can be called as often as the transfer likes: a text is printed when it changes, and a byte
    // count when another tenth is reached. A range of 0 means there is no count to show.
    void SetProgress(const std::string& text, uint32_t position, uint32_t range) override {
        if (text != lastText) {
            PrintMessage(text);
            lastText = text;
        }
        if (range != 0) {
            // Widened to 64 bits first, because position * 10 would overflow 32 bits from
            // 429496730 on. Position 250 of 1000 gives 2500 / 1000 = step 2.
            const uint32_t step = static_cast<uint32_t>(uint64_t(position) * 10 / range);
            // lastStep begins at 0, so the first tenth of the first transfer stays silent: at 99
            // of 1000 the step is still 0, and 100 prints the first line.
            if (step != lastStep && position != 0) {
                std::cerr << Format("%u of %u bytes\n", position, range);
                lastStep = step;
            }
        }
    }

    // timedOut stays set once the deadline has passed, so that the caller can tell the limit from
    // Ctrl+C afterwards. When both have happened, the limit counts.
    bool ShouldCancel() override {
        if (deadline && std::chrono::steady_clock::now() >= *deadline)
            timedOut = true;
        return timedOut || interrupted;
    }

    bool TimedOut() const { return timedOut; }

private:
    // The steady clock does not jump when the system time is set, so the limit keeps its length.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::string lastText;
    uint32_t lastStep = 0;
    bool timedOut = false;
};

// The program's ports and both devices; the devices go before the ports they use.
struct MidiSetup {
    // Must stay the first member: in and out are initialised from its ports, and members are
    // destroyed in reverse order.
    CMidiSystem system;
    CMidiInDevice in{system.Inputs()};
    CMidiOutDevice out{system.Outputs()};

    // The body runs before any member is destroyed, so both devices and the system are still whole
    // while they are closed.
    ~MidiSetup() { CloseDevices(in, out); }

    // Reports every port that does not open; false when one did not.
    bool Open(const MidiSettings& settings) {
        OpenDevicesReport report;
        report.error = PrintMessage;
        return OpenDevices(in, out, settings, report);
    }
};

// After a cancel the user waits for the process: the devices get a second to close, and a
// MIDI thread stuck past that is left behind with the process, which ends at once.
int EndCancelled(std::unique_ptr<MidiSetup> setup, const std::string& message,
                 int status = kExitFailure) {
    // The message comes first, so the user sees that the cancel was taken even if closing uses up
    // its second.
    PrintMessage(message);
    // Shared by this function and the closer thread, so neither depends on how long the other
    // lives.
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    // The closer owns the setup from here on, so a close that hangs blocks that thread and not
    // this one. The promise is fulfilled after the reset, so a ready future means that the devices
    // are closed.
    std::thread closer([closed, owned = std::move(setup)]() mutable {
        owned.reset();
        closed->set_value();
    });
    if (done.wait_for(std::chrono::seconds(1)) == std::future_status::ready) {
        closer.join();
        return status;
    }
    closer.detach();
    // _Exit runs no destructors and flushes no streams. That keeps it from waiting for the stuck
    // thread, but lines still in stdio's buffers would be lost without this call.
    std::fflush(nullptr);
    std::_Exit(status);
}

// The value after a flag; false when there is none.
bool TakeValue(std::span<const std::string> args, size_t& i, std::string& value) {
    if (i + 1 >= args.size())
        return false;
    // Moves i onto the value, so the caller's loop goes on behind it and the flag is then at i -
    // 1. The value is taken as it is, even when it looks like a flag.
    value = args[++i];
    return true;
}

// The dump file, the one argument that is not a flag; false for anything else.
bool TakeFile(const std::string& arg, std::string& path) {
    // A second file is refused because path is already filled. One dash is enough to be refused,
    // as -o is a flag in this area.
    if (!path.empty() || arg.starts_with("-"))
        return false;
    path = arg;
    return true;
}

// The port and pacing defaults of the settings file; the command's flags override them.
MidiSettings ConfiguredSettings() {
    CRegistryKey key("Tamsel", "Orvane");
    const CAppSettings settings(key);
    return settings.GetMidiSettings();
}

// The pacing flags of send, each checked against its setting's range.
struct MidiFlag {
    const char* name;
    const MidiNumberSetting& setting;
    // A pointer to a member, so that RunSend stores any of the flags' values through the same
    // statement.
    uint32_t MidiSettings::*field;
};
const MidiFlag kSendFlags[] = {
    {"--buffer-size", kMidiOutBufSize, &MidiSettings::midiOutBufSize},
    {"--buffer-delay", kMidiOutBufDelay, &MidiSettings::midiOutBufDelay},
    {"--sysex-delay", kMidiOutSyxDelay, &MidiSettings::midiOutSyxDelay},
};

// Null means that the argument is none of these flags; RunSend then tries it as the file.
const MidiFlag* FindSendFlag(const std::string& arg) {
    for (const MidiFlag& flag : kSendFlags) {
        if (arg == flag.name)
            return &flag;
    }
    return nullptr;
}

// Declared ahead because the table takes them as template arguments, while their bodies read the
// table.
int RunPorts(std::span<const std::string> args);
int RunReceive(std::span<const std::string> args);
int RunSend(std::span<const std::string> args);
int RunDevice(std::span<const std::string> args);
int RunPlay(std::span<const std::string> args);

// A MIDI thread that cannot start (a process or memory limit) ends the command with why.
template <int (*Run)(std::span<const std::string>)>
int WithThreads(std::span<const std::string> args) {
    // The standard library reports a thread that cannot start with std::system_error. Caught
    // around the whole command, it is reported after Run's objects are gone. Run is a template
    // parameter so that each instance is a plain function that fits CliCommand::run.
    try {
        return Run(args);
    } catch (const std::system_error& error) {
        return Fail("Can't start the MIDI thread: " + error.code().message() + "\n");
    }
}

// The commands read their entry by its index, 0 for ports to 4 for play, so the order here and
// those indexes go together.
const CliCommand kCommands[] = {
    {"ports", "[--in PORT] [--out PORT]",
     "List the MIDI input and output ports; * marks the configured ones.", WithThreads<RunPorts>},
    {"receive",
     "[--in PORT] (-o OUT.syx [--timeout S] | --keep-going -o DIR) [--keep-damaged FILE.syx]",
     "Wait for the device's dump on a MIDI input and save it; a damaged dump is never saved "
     "as OUT, but with --keep-damaged kept as it arrived. --keep-going saves every dump that "
     "arrives in DIR as mmt8-YYYYMMDD-HHMMSS.syx until Ctrl+C.",
     WithThreads<RunReceive>},
    {"send",
     "[--out PORT] FILE.syx [--buffer-size N] [--buffer-delay MS] [--sysex-delay MS] "
     "[--verify [--in PORT]]",
     "Send a dump to the device over a MIDI output; --verify then waits for the device's dump "
     "and compares it with what was sent.",
     WithThreads<RunSend>},
    {"device",
     "--jack NAME [--memory FILE.syx] [--send-after MS] [--save-received FILE.syx] "
     "[--drop-bytes AT,COUNT] [--send-back MS] [--change-byte AT]",
     "Run a simulated MMT-8 as a JACK client of its own until interrupted; --drop-bytes leaves "
     "COUNT bytes from offset AT out of each dump it sends, --send-back sends its memory MS "
     "after each dump it loads, --change-byte changes byte AT of the memory in each dump it "
     "sends.",
     WithThreads<RunDevice>},
    {"play",
     "DUMP.syx (--part N [--tracks LIST] | --song N) [--tempo BPM] [--loop] [--from BEAT] "
     "[--out PORT]",
     "Play a part (PART 0..99, only the tracks of LIST such as 1,3-4 when given) or a song "
     "(SONG 0..99) on a MIDI output, as the device plays it, from beat BEAT (1 on); a part "
     "plays at 120 BPM and a song at its own tempo unless --tempo (20..255) says otherwise. "
     "Returns when it ends; --loop plays until Ctrl+C.",
     WithThreads<RunPlay>},
};

// The received dump loaded, each refused one named on standard error.
bool LoadReceived(CMidiTransfer& transfer, CMmt8Document& document,
                  std::vector<uint8_t>* dump = nullptr) {
    // The errors are printed whether or not the load succeeded, so a dump that loads can still
    // come with complaints about others. dump may be null when the caller needs just the document.
    std::vector<std::string> errors;
    const bool loaded = transfer.LoadReceived(document, errors, dump);
    for (const std::string& error : errors)
        PrintMessage(error);
    return loaded;
}

// Keeps a damaged dump's bytes beside FILE.syx, as FILE-2.syx and on when that exists.
void KeepDamaged(const std::string& keepPath, std::span<const uint8_t> bytes) {
    const std::filesystem::path file(keepPath);
    // bad.syx without a folder has an empty parent path, which becomes the current folder. For
    // backup/bad.syx the folder is backup and the stem bad.
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    std::string path;
    std::string message;
    if (!SaveNewFile(folder, file.stem().string(), bytes, path, message))
        return PrintMessage(message);
    // Names path and not keepPath, as the file may have been given a number.
    PrintMessage(Format("The damaged dump was kept in %s; orvane-cli resave --salvage reads what "
                        "it can of it\n",
                        path.c_str()));
}

// receive --keep-going: a backup station that saves every dump that arrives under the time it
// came, until Ctrl+C. A damaged dump is reported and never saved as sound.
int ReceiveEvery(const MidiSettings& settings, const std::string& folder,
                 const std::string& keepPath) {
    std::error_code error;
    // The overload with an error code does not throw, so a path that cannot be looked at is
    // reported like one that is no folder.
    if (!std::filesystem::is_directory(folder, error))
        return Fail(Format("Not a folder: %s\n", folder.c_str()));
    CatchInterrupts();
    // Held by pointer so that EndCancelled can take it over and close it on another thread. It
    // stays open from dump to dump, so the ports are not opened again for each.
    auto setup = std::make_unique<MidiSetup>();
    // A port that did not open has been reported by now. Whether reception can start is left to
    // BeginReceive, so a missing output alone does not end the command here.
    setup->Open(settings);
    uint32_t saved = 0;
    for (;;) {
        // A new transfer for each dump, so nothing of a failed one carries over; the previous one
        // is destroyed at the end of its turn, before this one is made.
        CMidiTransfer transfer(setup->in, setup->out, kFullDumpMessageSize, kReceivePrompt);
        std::string message;
        if (!transfer.BeginReceive(message))
            return Fail(message);
        CCliProgress progress(std::nullopt);
        const TransferResult result = RunTransfer(transfer, progress);
        // progress has no time limit, so a cancel here comes from a signal. That is the normal way
        // to end the station, hence the successful status.
        if (result == TransferResult::Cancelled)
            return EndCancelled(std::move(setup), Format("%u dumps saved\n", saved), kExitOk);
        if (result == TransferResult::Failed) {
            PrintMessage(transfer.GetError());
            // A port that has failed would fail again on each turn, so it ends the command. Any
            // other failure costs just the one dump, and the station goes on waiting.
            if (setup->in.GetPortFailure() != MidiResult::Ok)
                return kExitFailure;
            if (!keepPath.empty() && !transfer.GetDamagedDump().empty())
                KeepDamaged(keepPath, transfer.GetDamagedDump());
            continue;
        }
        CMmt8Document document;
        std::vector<uint8_t> dump;
        std::string path;
        // LoadReceived has printed the reason already, and a dump that does not load is not saved.
        if (!LoadReceived(transfer, document, &dump))
            continue;
        // What is saved is the bytes as they arrived, not a new encoding of document, which serves
        // as the check and for the counts below. A failed save is reported and the loop goes on.
        if (!SaveNewFile(folder, DumpName(std::time(nullptr)), dump, path, message)) {
            PrintMessage(message);
            continue;
        }
        ++saved;
        // Counts the entries that hold something. One generic lambda serves both the parts and the
        // songs, whose elements are of different types.
        const auto count = [](const auto& list) {
            return std::count_if(list.begin(), list.end(),
                                 [](const auto& item) { return !item.IsEmpty(); });
        };
        std::printf("Saved %s: %zu bytes, %td parts, %td songs\n", path.c_str(), dump.size(),
                    count(document.parts), count(document.songs));
        // The next dump may be hours away, and output into a pipe or a file is buffered; without
        // the flush the line would not be seen until then.
        std::fflush(stdout);
    }
}

int RunPorts(std::span<const std::string> args) {
    const CliCommand& command = kCommands[0];
    // The flags replace the configured names for this run, and all they change here is which port
    // gets the star.
    MidiSettings settings = ConfiguredSettings();
    for (size_t i = 0; i < args.size(); ++i) {
        // A flag without a value after it fails TakeValue and falls through to the usage error,
        // which then names the flag itself.
        if (args[i] == "--in" && TakeValue(args, i, settings.midiInDevice))
            continue;
        if (args[i] == "--out" && TakeValue(args, i, settings.midiOutDevice))
            continue;
        return UsageError(command, "unexpected argument \"" + args[i] + "\"");
    }
    // The devices are not opened: the ports are just listed, so a port in use elsewhere is not
    // touched.
    MidiSetup setup;
    auto list = [](CMidiDevice& device, const char* title, const std::string& configured) {
        std::cout << title << '\n';
        const uint32_t count = device.GetNumDevs();
        for (uint32_t port = 0; port < count; ++port) {
            std::string name;
            // A port whose name cannot be read is left out of the list instead of being shown
            // without one.
            if (device.GetDeviceName(port, name))
                std::cout << (name == configured ? "* " : "  ") << name << '\n';
        }
    };
    list(setup.in, "Input ports:", settings.midiInDevice);
    list(setup.out, "Output ports:", settings.midiOutDevice);
    // Why a MIDI system's ports are missing from the lists, once per reason.
    std::vector<MidiResult> failures = setup.system.Inputs().GetListFailures();
    for (MidiResult reason : setup.system.Outputs().GetListFailures()) {
        // Inputs and outputs can fail for the same reason; one already gathered from the inputs is
        // not added again.
        if (std::find(failures.begin(), failures.end(), reason) == failures.end())
            failures.push_back(reason);
    }
    for (MidiResult reason : failures)
        PrintMessage(GetMidiErrorText(reason));
    // The status is successful even after such messages, as the ports that could be listed were
    // listed.
    return kExitOk;
}

int RunReceive(std::span<const std::string> args) {
    const CliCommand& command = kCommands[1];
    MidiSettings settings = ConfiguredSettings();
    std::string outPath;
    std::string keepPath;
    std::optional<std::chrono::seconds> timeout;
    bool keepGoing = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string value;
        if (args[i] == "--in" && TakeValue(args, i, settings.midiInDevice))
            continue;
        if (args[i] == "-o" && TakeValue(args, i, outPath))
            continue;
        if (args[i] == "--keep-going") {
            keepGoing = true;
            continue;
        }
        if (args[i] == "--keep-damaged" && TakeValue(args, i, keepPath))
            continue;
        if (args[i] == "--timeout" && TakeValue(args, i, value)) {
            unsigned long seconds = 0;
            if (!ParseNumber(value, 1, 86400, seconds))
                return UsageError(command, "--timeout must be 1..86400 seconds");
            timeout = std::chrono::seconds(seconds);
            continue;
        }
        return UsageError(command, "unexpected argument \"" + args[i] + "\"");
    }
    // Checked after the loop because -o names a folder with --keep-going and a file without it,
    // and the flags may come in either order.
    if (outPath.empty())
        return UsageError(command, keepGoing ? "no folder given (-o DIR)"
                                             : "no output file given (-o OUT.syx)");
    // A limit for one dump has no meaning for a station that waits for many, so the pair is
    // refused instead of one flag being ignored.
    if (keepGoing && timeout)
        return UsageError(command, "--keep-going runs until Ctrl+C, without --timeout");
    if (keepGoing)
        return ReceiveEvery(settings, outPath, keepPath);

    // A dump that cannot be saved is not waited for.
    std::optional<CFileReplacement> output(std::in_place);
    std::string message;
    if (!output->Begin(outPath, message))
        return Fail(message);
    CatchInterrupts();
    auto setup = std::make_unique<MidiSetup>();
    setup->Open(settings);
    CMidiTransfer transfer(setup->in, setup->out, kFullDumpMessageSize, kReceivePrompt);
    if (!transfer.BeginReceive(message))
        return Fail(message);
    // Made after the ports are open and the reception has begun, so opening them does not use up
    // the time limit.
    CCliProgress progress(timeout);
    switch (RunTransfer(transfer, progress)) {
    case TransferResult::Ok:
        break;
    case TransferResult::Failed:
        PrintMessage(transfer.GetError());
        if (!keepPath.empty() && !transfer.GetDamagedDump().empty()) {
            // Written under the very name given, without the numbered names of KeepDamaged, as a
            // single receive keeps at most one damaged dump.
            if (!SaveFileAtomically(keepPath, transfer.GetDamagedDump(), message))
                return Fail(message);
            PrintMessage(Format("The damaged dump was kept in %s; orvane-cli resave --salvage "
                                "reads what it can of it\n",
                                keepPath.c_str()));
        }
        // This way out does not reach Commit, so a damaged dump never becomes OUT, whether or not
        // it was kept elsewhere.
        return kExitFailure;
    case TransferResult::Cancelled:
        // Nothing is saved: the temporary goes before the devices may be left behind.
        output.reset();
        if (!progress.TimedOut())
            return EndCancelled(std::move(setup), "Reception cancelled\n");
        // A dump that broke off is told apart from silence: bytes that had arrived when the time
        // ran out are counted in the message, so the user knows that the cable and the port work.
        if (const uint32_t size = transfer.GetUnfinishedDumpSize(); size != 0)
            return EndCancelled(std::move(setup),
                                Format("The dump stopped after %u bytes\n", size));
        // timeout holds a value here, because without one there is no deadline and TimedOut()
        // stays false.
        return EndCancelled(std::move(setup), Format("No dump received within %lld seconds\n",
                                                     static_cast<long long>(timeout->count())));
    }
    CMmt8Document document;
    std::vector<uint8_t> dump;
    // The load is the check before Commit. On failure the reason has been printed, and OUT is not
    // written.
    if (!LoadReceived(transfer, document, &dump))
        return kExitFailure;
    // The dump is kept as the device sent it; loading it proved that it is sound.
    if (!output->Commit(dump, message))
        return Fail(message);
    return kExitOk;
}

// send --verify: what the device sent back after the send, held against what was sent.
int CompareWithDevice(CMidiTransfer& transfer, std::span<const uint8_t> dump) {
    CMmt8Document sent;
    CMmt8Document held;
    std::string message;
    // The sent bytes are decoded again so that both sides are documents read by the loader.
    // Contents are compared that way, not bytes.
    if (!LoadSysexData(sent, dump, message))
        return Fail(message);
    if (!LoadReceived(transfer, held))
        return kExitFailure;
    const MemoryComparison comparison = CompareMemories(sent, held);
    if (comparison.Same()) {
        std::printf("The device holds exactly what was sent\n");
        return kExitOk;
    }
    std::printf("The device holds something else than was sent:\n%s",
                DescribeComparison(comparison, "what was sent", "the device").c_str());
    // A difference is a failure of the send, with the same status as an error; the text on
    // standard output tells the two apart.
    return kExitFailure;
}

int RunSend(std::span<const std::string> args) {
    const CliCommand& command = kCommands[2];
    MidiSettings settings = ConfiguredSettings();
    std::string path;
    bool verify = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string value;
        unsigned long number = 0;
        if (args[i] == "--out" && TakeValue(args, i, settings.midiOutDevice))
            continue;
        if (args[i] == "--in" && TakeValue(args, i, settings.midiInDevice))
            continue;
        if (args[i] == "--verify") {
            verify = true;
            continue;
        }
        // The limits come from the setting itself, so the check and its message cannot drift
        // apart. A pacing flag without a value goes on to TakeFile, which refuses it for its dash.
        if (const MidiFlag* flag = FindSendFlag(args[i]); flag && TakeValue(args, i, value)) {
            if (!ParseNumber(value, flag->setting.min, flag->setting.max, number))
                return UsageError(command, Format("%s must be %u..%u", flag->name,
                                                  flag->setting.min, flag->setting.max));
            // The cast loses nothing, as ParseNumber has kept number within the setting's maximum.
            settings.*flag->field = static_cast<uint32_t>(number);
            continue;
        }
        if (!TakeFile(args[i], path))
            return UsageError(command, "unexpected argument \"" + args[i] + "\"");
    }
    if (path.empty())
        return UsageError(command, "no file given");

    CMmt8Document document;
    std::string message;
    if (!LoadDumpFile(document, path, message))
        return Fail(message);
    bool exceeds = false;
    // A memory that the check marks as exceeding is refused here, before any port is opened, with
    // the memory text as the reason.
    const std::string memoryText = GetMemoryText(document.GetImageSize(), &exceeds);
    if (exceeds)
        return Fail(memoryText + "\n");
    // Encoded from the document, so the device gets the program's own encoding with whatever the
    // load corrected, and not the bytes of the file. The same bytes serve the comparison after
    // --verify.
    const std::vector<uint8_t> dump = EncodeDump(document);

    CatchInterrupts();
    auto setup = std::make_unique<MidiSetup>();
    setup->Open(settings);
    CMidiTransfer transfer(setup->in, setup->out, kFullDumpMessageSize, kReceivePrompt);
    if (verify) {
        // Listening before the send, so that a dump the device sends at once is not missed.
        if (!setup->out.IsOpen())
            return Fail("Midi Output device is not open\n");
        if (!transfer.BeginReceive(message))
            return Fail(message);
    }
    // Finished means that nothing is left to drive, while Running needs RunTransfer to bring it to
    // its end. With --verify the comparison further down follows either way.
    switch (transfer.BeginSend(dump, message)) {
    case CMidiTransfer::SendStart::Refused:
        return Fail(message);
    case CMidiTransfer::SendStart::Finished:
        break;
    case CMidiTransfer::SendStart::Running: {
        CCliProgress progress(std::nullopt);
        const TransferResult result = RunTransfer(transfer, progress);
        if (result == TransferResult::Failed)
            return Fail(transfer.GetError());
        // The transfer's current text tells whether the send or the wait for the device's dump was
        // cut short. This leans on the wording: a text for the send that began otherwise would be
        // reported as a check.
        if (result == TransferResult::Cancelled)
            return EndCancelled(std::move(setup), transfer.GetText().starts_with("Sending")
                                                      ? "Sending cancelled\n"
                                                      : "Checking cancelled\n");
        break;
    }
    }
    // The transfer that sent also listened, so it holds the dump that came back. The comparison
    // gives the status, and the line about the bytes sent is left out.
    if (verify)
        return CompareWithDevice(transfer, dump);
    std::cerr << Format("Sent %zu bytes\n", dump.size());
    return kExitOk;
}

int RunDevice(std::span<const std::string> args) {
    const CliCommand& command = kCommands[3];
    JackDeviceOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string value;
        if (args[i] == "--jack" && TakeValue(args, i, options.clientName))
            continue;
        if (args[i] == "--memory" && TakeValue(args, i, options.memoryFile))
            continue;
        if (args[i] == "--save-received" && TakeValue(args, i, options.saveReceived))
            continue;
        if (args[i] == "--drop-bytes" && TakeValue(args, i, value)) {
            // Divides at the first comma: 10,5 gives offset 10 and count 5. In 10,5,1 the rest is
            // "5,1", which ParseNumber refuses for its comma.
            const size_t comma = value.find(',');
            unsigned long at = 0, count = 0;
            if (comma == std::string::npos ||
                !ParseNumber(std::string_view(value).substr(0, comma), 0, 100000, at) ||
                !ParseNumber(std::string_view(value).substr(comma + 1), 0, 100000, count))
                return UsageError(command, "--drop-bytes takes AT,COUNT, each 0..100000");
            options.dropAt = at;
            options.dropCount = count;
            continue;
        }
        if ((args[i] == "--send-after" || args[i] == "--send-back") && TakeValue(args, i, value)) {
            unsigned long ms = 0;
            // TakeValue has moved i onto the value, so here and below the flag is args[i - 1].
            if (!ParseNumber(value, 0, 600000, ms))
                return UsageError(command, args[i - 1] + " must be 0..600000 milliseconds");
            if (args[i - 1] == "--send-after")
                options.sendAfter = std::chrono::milliseconds(ms);
            else
                options.sendBackAfter = std::chrono::milliseconds(ms);
            continue;
        }
        if (args[i] == "--change-byte" && TakeValue(args, i, value)) {
            unsigned long at = 0;
            if (!ParseNumber(value, 0, 100000, at))
                return UsageError(command, "--change-byte must be 0..100000");
            options.changeByte = at;
            continue;
        }
        return UsageError(command, "unexpected argument \"" + args[i] + "\"");
    }
    // The client name is the only option that must be given.
    if (options.clientName.empty())
        return UsageError(command, "no JACK client name given (--jack NAME)");
    CatchInterrupts();
    std::string message;
    // The simulated device gets the stop flag as a function and the printing as another, so it
    // needs to know nothing of this file's signal handling.
    if (!RunJackDevice(
            options, [] { return interrupted.load(); }, PrintMessage, message))
        return Fail(message);
    return kExitOk;
}

// Tracks as "1,3-4": bit i for track i + 1; 0 when the list is not one.
uint8_t ParseTracks(const std::string& list) {
    // "1,3-4" sets bit 0 for track 1, then bits 2 and 3 for tracks 3 and 4: 1 + 4 + 8 = 13. A
    // track named twice sets its bit once.
    uint8_t mask = 0;
    size_t start = 0;
    // Equality counts too: after a closing comma start equals the size, and the empty item found
    // there is refused, so "1," gives 0, as does an empty list. After the last item start is the
    // size + 1 and the loop ends.
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        const size_t dash = item.find('-');
        unsigned long first = 0, last = 0;
        // Without a dash the position is npos, and substr then gives the whole item.
        if (!ParseNumber(item.substr(0, dash), 1, 8, first))
            return 0;
        last = first;
        // A range may not run backwards: 4-3 is refused, 3-3 is track 3 alone.
        if (dash != std::string::npos &&
            (!ParseNumber(item.substr(dash + 1), 1, 8, last) || last < first))
            return 0;
        for (unsigned long t = first; t <= last; ++t)
            mask |= static_cast<uint8_t>(1u << (t - 1));
        start = comma + 1;
    }
    return mask;
}

// Plays until the end, Ctrl+C or the port's failure; the player silences what sounds.
int PlayUntilEnd(CMidiOutDevice& out, CPerformance performance, uint64_t startTick, bool loop) {
    // The output is dereferenced at once, so BeginPlaying has to have succeeded before. The player
    // is local and therefore gone before RunPlay calls EndPlaying.
    CPlayer player(*out.GetTimedOutput());
    if (const MidiResult result = player.Play(std::move(performance), startTick, loop);
        result != MidiResult::Ok)
        return Fail(GetMidiErrorText(result) + "\n");
    constexpr auto kPoll = std::chrono::milliseconds(10);
    bool stopped = false;
    while (player.IsPlaying()) {
        // Looked at on each turn, so that a port that fails in the middle of the music ends the
        // wait with its reason.
        if (const MidiResult failure = out.GetPortFailure(); failure != MidiResult::Ok)
            return Fail(GetMidiErrorText(failure) + "\n");
        // Stop does not leave the loop: the wait goes on until IsPlaying turns false, so the
        // player can finish silencing. stopped keeps Stop from being called again every 10 ms.
        if (interrupted && !stopped) {
            player.Stop();
            stopped = true;
        }
        std::this_thread::sleep_for(kPoll);
    }
    // The last period's messages leave the port before the output closes.
    std::this_thread::sleep_for(kPoll);
    return kExitOk;
}

int RunPlay(std::span<const std::string> args) {
    const CliCommand& command = kCommands[4];
    MidiSettings settings = ConfiguredSettings();
    // Kept as text until all flags are read, so their order does not matter and an empty text
    // means that the flag was not given.
    std::string path, part, tracks, song, tempoText, fromText;
    bool loop = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && TakeValue(args, i, settings.midiOutDevice))
            continue;
        if (args[i] == "--part" && TakeValue(args, i, part))
            continue;
        if (args[i] == "--tracks" && TakeValue(args, i, tracks))
            continue;
        if (args[i] == "--song" && TakeValue(args, i, song))
            continue;
        if (args[i] == "--tempo" && TakeValue(args, i, tempoText))
            continue;
        if (args[i] == "--from" && TakeValue(args, i, fromText))
            continue;
        if (args[i] == "--loop") {
            loop = true;
            continue;
        }
        if (!TakeFile(args[i], path))
            return UsageError(command, "unexpected argument \"" + args[i] + "\"");
    }
    if (path.empty())
        return UsageError(command, "no file given");
    // The two are equal when both are missing and when both are given, so exactly one of them
    // passes.
    if (part.empty() == song.empty())
        return UsageError(command, "give --part N or --song N");
    if (!tracks.empty() && part.empty())
        return UsageError(command, "--tracks goes with --part");
    // A tempo of 0 stands for none given, and from begins at beat 1, the start.
    unsigned long number = 0, tempo = 0, from = 1;
    if (!ParseNumber(part.empty() ? song : part, 0, 99, number))
        return UsageError(command, part.empty() ? "SONG must be 0..99" : "PART must be 0..99");
    // 0xFF is all eight tracks. A valid list names at least one track, so ParseTracks can use 0
    // for a bad one.
    const uint8_t trackMask = tracks.empty() ? 0xFF : ParseTracks(tracks);
    if (trackMask == 0)
        return UsageError(command, "tracks must be 1..8");
    if (!tempoText.empty() && !ParseNumber(tempoText, kMinPlayTempo, kMaxPlayTempo, tempo))
        return UsageError(command, "--tempo must be 20..255");
    if (!fromText.empty() && !ParseNumber(fromText, 1, 1000000, from))
        return UsageError(command, "--from must be a beat from 1 on");

    CMmt8Document document;
    std::string message;
    if (!LoadDumpFile(document, path, message))
        return Fail(message);
    const auto n = static_cast<uint32_t>(number);
    CPerformance performance = part.empty()
                                   ? PerformSong(document, n)
                                   : PerformPart(document, n, trackMask, kDefaultPlayTempo);
    // Replaces the song's own tempo or the default just given to the part, whichever was
    // performed.
    if (tempo != 0)
        performance.tempo = static_cast<uint32_t>(tempo);
    // Comes before the check of the start, which would otherwise refuse even beat 1 as past the
    // end of something that has no length.
    if (performance.length == 0)
        return Fail(part.empty() ? Format("Song %u has no steps that play\n", n)
                                 : Format("Part %u has no beats\n", n));
    // Beat 1 is tick 0, so --from 3 starts at 2 * kTicksPerBeat.
    const uint64_t startTick = uint64_t{from - 1} * kTicksPerBeat;
    // A start exactly at the length is refused too, as nothing would be left to play.
    if (startTick >= performance.length)
        return Fail(Format("Beat %lu is past the end: it plays %llu beats\n", from,
                           static_cast<unsigned long long>(performance.length / kTicksPerBeat)));

    CatchInterrupts();
    auto setup = std::make_unique<MidiSetup>();
    setup->Open(settings);
    // Unlike a reception, playing needs the output, so the command ends here; Open has already
    // told why the port is missing.
    if (!setup->out.IsOpen())
        return Fail("Midi Output device is not open\n");
    if (!setup->out.BeginPlaying())
        return Fail(setup->out.GetLastErrorText() + "\n");
    // The status is held back so that EndPlaying follows BeginPlaying after a failure as well as
    // after a normal end.
    const int status = PlayUntilEnd(setup->out, std::move(performance), startTick, loop);
    setup->out.EndPlaying();
    return status;
}

} // namespace

std::span<const CliCommand> MidiCommands() {
    return kCommands;
}
