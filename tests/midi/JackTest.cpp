// The JACK driver against the tests' server (./test's own, named in JACK_DEFAULT_SERVER, else
// the one the tests' fixture started): two clients in this process, one sending and one
// receiving.

#include "MidiTestSupport.h"
#include "midi/MidiTransfer.h"
#include "midi/jack/JackBackend.h"
#include "midi/jack/JackDevice.h"
#include "model/ImageCodec.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <span>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using test::Message;
using test::WaitUntil;

// The library's messages go to the backend from its loading on, never to the terminal.
bool ServerRuns() {
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("orvane-probe", JackNoStartServer, &status);
    if (probe == nullptr)
        return false;
    jack_client_close(probe);
    return true;
}

// Ticks a transfer until it ends by itself.
class NeverCancel : public IMidiProgress {
public:
    void SetProgress(const std::string&, uint32_t, uint32_t) override {}
    bool ShouldCancel() override { return false; }
};

// A loaded machine makes the server miss periods now and then; a send caught by one fails and
// says to send it again, which a user does.
constexpr int kSendTries = 3;

// The clients of this process go to the tests' server unless told otherwise, and never to a
// user's own PipeWire: PipeWire's libjack ignores the server's name and goes by the runtime
// folder, here one that holds no server unless the tests named PipeWire's.
const bool kServerChosen = [] {
    const char* fixture = std::getenv("ORVANE_TEST_JACK_SERVER");
    if (std::getenv("JACK_DEFAULT_SERVER") == nullptr && fixture != nullptr)
        setenv("JACK_DEFAULT_SERVER", fixture, 1);
    if (std::getenv("ORVANE_TEST_JACK_LIBRARY") == nullptr) {
        const std::string none = std::filesystem::current_path() / "no-pipewire";
        setenv("PIPEWIRE_RUNTIME_DIR", none.c_str(), 1);
        unsetenv("PIPEWIRE_REMOTE");
    }
    return true;
}();

class JackDriver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kServerChosen && ServerRuns())
            << "no JACK server runs: run the test through ctest, or start one (jackd -n NAME "
               "--no-realtime -d dummy) and export JACK_DEFAULT_SERVER=NAME";
        const std::string id = std::to_string(getpid());
        receiverName = "orvane-rx-" + id;
        senderName = "orvane-tx-" + id;
        receiver = CreateJackBackend(receiverName);
        sender = CreateJackBackend(senderName);
        inputs = std::make_unique<CMidiPortList>(
            MidiDirection::Input, std::vector<std::shared_ptr<IMidiBackend>>{receiver});
        outputs = std::make_unique<CMidiPortList>(
            MidiDirection::Output, std::vector<std::shared_ptr<IMidiBackend>>{sender});
        in = std::make_unique<CMidiInDevice>(*inputs);
        out = std::make_unique<CMidiOutDevice>(*outputs);
        // Both clients exist once they have listed their ports.
        inputs->GetNumDevs();
        outputs->GetNumDevs();
    }
    void TearDown() override {
        in.reset();
        out.reset();
    }
    void OpenBoth() {
        // PipeWire shows another client's ports a moment after they are made.
        ASSERT_TRUE(WaitUntil([&] { return in->OpenByName("JACK " + senderName + ":out"); }))
            << in->GetLastErrorText();
        ASSERT_TRUE(WaitUntil([&] { return out->OpenByName("JACK " + receiverName + ":in"); }))
            << out->GetLastErrorText();
        out->bufferDelay = 0;
        out->sysexDelay = 0;
    }
    // Receives afresh and sends data as a user would, again while it fails with "Send it
    // again."; false when no try went out whole. Every try goes out whole or says so.
    bool SendAsAUserWould(std::span<const uint8_t> data) {
        for (int attempt = 0; attempt < kSendTries; ++attempt) {
            EXPECT_TRUE(in->StartReceive());
            CMidiTransfer transfer(*in, *out);
            std::string message;
            const auto start = transfer.BeginSend(data, message);
            if (start == CMidiTransfer::SendStart::Finished)
                return true;
            if (start == CMidiTransfer::SendStart::Running) {
                NeverCancel progress;
                if (RunTransfer(transfer, progress, std::chrono::milliseconds(10)) ==
                    TransferResult::Ok)
                    return true;
                message = transfer.GetError();
            }
            EXPECT_TRUE(message.ends_with("Send it again.\n")) << message;
            if (!message.ends_with("Send it again.\n"))
                return false;
        }
        return false;
    }
    std::vector<std::vector<uint8_t>> Messages() {
        std::vector<std::vector<uint8_t>> list;
        in->VisitMessages([&](const CMidiMessage& message) {
            list.emplace_back(message.bytes.Bytes().begin(), message.bytes.Bytes().end());
            return true;
        });
        return list;
    }

    std::string receiverName, senderName;
    std::shared_ptr<IMidiBackend> receiver, sender;
    std::unique_ptr<CMidiPortList> inputs, outputs;
    std::unique_ptr<CMidiInDevice> in;
    std::unique_ptr<CMidiOutDevice> out;
};

TEST_F(JackDriver, ListsTheOtherClientsPortsButNotItsOwn) {
    std::vector<std::string> names;
    for (uint32_t i = 0, n = in->GetNumDevs(); i < n; ++i) {
        std::string name;
        ASSERT_TRUE(in->GetDeviceName(i, name));
        names.push_back(name);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "JACK " + senderName + ":out"), names.end());
    // A client that listed its own port could be connected to itself and receive what it sends.
    EXPECT_EQ(std::find(names.begin(), names.end(), "JACK " + receiverName + ":out"), names.end());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(JackDriver, CarriesMessagesByteExact) {
    OpenBoth();
    std::vector<uint8_t> data = Message(600);
    const auto second = Message(100, 0x20);
    data.insert(data.end(), second.begin(), second.end());
    ASSERT_TRUE(SendAsAUserWould(data));
    ASSERT_TRUE(WaitUntil([&] { return Messages().size() == 2 && Messages()[1].size() == 100; }));
    EXPECT_EQ(Messages()[0], Message(600));
    EXPECT_EQ(Messages()[1], second);
}

TEST_F(JackDriver, AFullMemoryDumpGoesThroughWhole) {
    OpenBoth();
    // Far more than a period's room: the chunks that do not fit wait for the next periods.
    std::vector<uint8_t> dump(73000);
    std::mt19937 random(7);
    for (auto& b : dump)
        b = static_cast<uint8_t>(random() & 0x7F);
    std::copy(std::begin(kDumpHeader), std::end(kDumpHeader), dump.begin());
    dump.back() = 0xF7;
    ASSERT_TRUE(SendAsAUserWould(dump));
    ASSERT_TRUE(
        WaitUntil([&] { return !Messages().empty() && Messages()[0].size() == dump.size(); }));
    EXPECT_EQ(Messages()[0], dump);
}

TEST_F(JackDriver, ClosingAfterAnOpenRefusedAsBusyUndoesItsOwnConnection) {
    const std::string otherName = "orvane-other-" + std::to_string(getpid());
    CMidiPortList otherOutputs(MidiDirection::Output, {CreateJackBackend(otherName)});
    otherOutputs.GetNumDevs();
    OpenBoth();
    CMidiInDevice second(*inputs);
    EXPECT_FALSE(second.OpenByName("JACK " + otherName + ":out"));
    EXPECT_EQ(second.GetLastError(), MidiResult::Allocated);
    ASSERT_TRUE(SendAsAUserWould(Message(50)));
    ASSERT_TRUE(in->Close());
    // Closing undid the connection it made, not one to the port it was refused.
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("orvane-probe", JackNoStartServer, &status);
    ASSERT_NE(probe, nullptr);
    jack_port_t* port = jack_port_by_name(probe, (receiverName + ":in").c_str());
    EXPECT_TRUE(port != nullptr && jack_port_connected(port) == 0);
    jack_client_close(probe);
}

TEST_F(JackDriver, OpeningAPortThatVanishedFailsWithCode2) {
    EXPECT_FALSE(in->OpenByName("JACK nobody:out"));
    EXPECT_EQ(in->GetLastError(), MidiResult::BadPort);
}

TEST_F(JackDriver, ASecondClientOfTheSameNameListsEachPortOnceAndSendsThroughItsOwn) {
    // A second copy of the program asks for the name the first one has.
    auto twin = CreateJackBackend(receiverName);
    // The ports whose names begin with the name both clients asked for.
    auto named = [&](IMidiBackend& backend, MidiDirection direction) {
        std::vector<std::string> found;
        for (const std::string& name : backend.ListPorts(direction))
            if (name.starts_with("JACK " + receiverName))
                found.push_back(name);
        return found;
    };
    const std::string first = "JACK " + receiverName + ":";
    EXPECT_EQ(named(*twin, MidiDirection::Input), std::vector<std::string>{first + "out"});
    EXPECT_EQ(named(*twin, MidiDirection::Output), std::vector<std::string>{first + "in"});
    // The first sees the twin's ports once, under a name of their own.
    ASSERT_TRUE(WaitUntil([&] { return named(*receiver, MidiDirection::Output).size() == 1; }));
    EXPECT_EQ(named(*receiver, MidiDirection::Input).size(), 1u);
    EXPECT_NE(named(*receiver, MidiDirection::Output)[0], first + "in");

    OpenBoth();
    ASSERT_TRUE(in->StartReceive());
    CMidiPortList twinOutputs(MidiDirection::Output, {twin});
    CMidiOutDevice twinOut(twinOutputs);
    ASSERT_TRUE(twinOut.OpenByName(first + "in")) << twinOut.GetLastErrorText();
    twinOut.bufferDelay = 0;
    twinOut.sysexDelay = 0;
    CMidiTransfer transfer(*in, twinOut);
    std::string message;
    const auto start = transfer.BeginSend(Message(300), message);
    ASSERT_NE(start, CMidiTransfer::SendStart::Refused) << message;
    NeverCancel progress;
    if (start == CMidiTransfer::SendStart::Running) {
        ASSERT_EQ(RunTransfer(transfer, progress, std::chrono::milliseconds(10)),
                  TransferResult::Ok)
            << transfer.GetError();
    }
    ASSERT_TRUE(WaitUntil([&] { return Messages().size() == 1; }));
    EXPECT_EQ(Messages()[0], Message(300));
}

TEST_F(JackDriver, FiftySendsOfNewClientsEachArriveWhole) {
    // Each send a program of its own, as orvane-cli send is: a new client, a new connection,
    // and the dump right after it.
    const std::string id = std::to_string(getpid());
    const std::string saved =
        (std::filesystem::temp_directory_path() / ("orvane-loads-" + id)).string();
    std::atomic<bool> stop{false};
    std::atomic<int> loads{0};
    std::string deviceMessage;
    std::thread device([&] {
        JackDeviceOptions options;
        options.clientName = "orvane-mmt8-" + id;
        options.sendAfter = std::chrono::minutes(10);
        options.saveReceived = saved;
        options.deafTime = std::chrono::milliseconds(0);
        RunJackDevice(
            options, [&] { return stop.load(); },
            [&](const std::string& text) {
                if (text.starts_with("Loaded a dump"))
                    ++loads;
            },
            deviceMessage);
    });
    const std::vector<uint8_t> dump = EncodeDump(test::DocumentOfSize(2270));
    int silent = 0;
    for (int i = 0; i < 50; ++i) {
        CMidiPortList freshOutputs(MidiDirection::Output, {CreateJackBackend(senderName)});
        CMidiOutDevice freshSender(freshOutputs);
        // What may go astray is the start: the dump goes in one buffer, without pauses.
        freshSender.bufferSize = 4096;
        ASSERT_TRUE(WaitUntil([&] {
            return freshSender.OpenByName("JACK orvane-mmt8-" + id + ":in");
        })) << freshSender.GetLastErrorText();
        freshSender.bufferDelay = 0;
        freshSender.sysexDelay = 0;
        bool arrived = false;
        for (int attempt = 0; attempt < kSendTries && !arrived; ++attempt) {
            const int before = loads;
            CMidiTransfer transfer(*in, freshSender);
            std::string message;
            auto start = transfer.BeginSend(dump, message);
            NeverCancel progress;
            if (start == CMidiTransfer::SendStart::Running &&
                RunTransfer(transfer, progress, std::chrono::milliseconds(10)) ==
                    TransferResult::Ok)
                start = CMidiTransfer::SendStart::Finished;
            if (start != CMidiTransfer::SendStart::Finished) {
                // A send that fails says so, and the user sends again.
                const std::string error = message.empty() ? transfer.GetError() : message;
                EXPECT_TRUE(error.ends_with("Send it again.\n")) << error;
                continue;
            }
            arrived = WaitUntil([&] { return loads > before; }, std::chrono::seconds(5));
            silent += !arrived;
        }
        EXPECT_TRUE(arrived) << "send " << i;
    }
    stop = true;
    device.join();
    EXPECT_EQ(silent, 0) << "sends that said they went out while nothing arrived";
    EXPECT_EQ(test::ReadFile(saved), dump);
    std::filesystem::remove(saved);
}

TEST_F(JackDriver, AConnectionThatNeverComesFailsTheOpenWithAMessage) {
    // A client that never activates: jackd refuses a connection to its port, PipeWire links it
    // but the link never carries.
    const std::string idleName = "orvane-inactive-" + std::to_string(getpid());
    jack_status_t status{};
    jack_client_t* idle = jack_client_open(idleName.c_str(), JackNoStartServer, &status);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(jack_port_register(idle, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0), nullptr);
    const std::string port = "JACK " + idleName + ":in";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitUntil([&] {
        outputs->GetNumDevs();
        return !out->OpenByName(port) && out->GetLastError() != MidiResult::BadPort;
    }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    const bool pipewire = std::getenv("ORVANE_TEST_JACK_LIBRARY") != nullptr;
    EXPECT_EQ(out->GetLastErrorText(),
              pipewire ? "JACK: the connection to " + idleName +
                             ":in did not come up within 3 seconds; check that the program it "
                             "belongs to is running, then try again"
                       : "JACK: can't connect " + idleName + ":in");
    // Nothing of the attempt is left behind.
    jack_port_t* ours = jack_port_by_name(idle, (senderName + ":out").c_str());
    EXPECT_TRUE(ours != nullptr && jack_port_connected(ours) == 0);
    jack_client_close(idle);
}

TEST_F(JackDriver, ClosesAndReopens) {
    OpenBoth();
    ASSERT_TRUE(in->Close());
    ASSERT_TRUE(out->Close());
    OpenBoth();
    ASSERT_TRUE(SendAsAUserWould(Message(50)));
    ASSERT_TRUE(WaitUntil([&] { return Messages().size() == 1 && Messages()[0].size() == 50; }));
}

} // namespace

namespace {

// A JACK server of the test's own under a name of its own, started and stopped at will.
class PrivateServer {
public:
    explicit PrivateServer(const std::string& use = "restart",
                           std::vector<std::string> aOptions = {})
        : name("orvane-" + use + "-" + std::to_string(getpid())), options(std::move(aOptions)) {}
    ~PrivateServer() { Stop(); }
    bool Start() {
        pid = fork();
        if (pid == 0) {
            // The server ends with the test, however the test ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<const char*> argv = {"jackd",         "-n", name.c_str(),
                                             "--no-realtime", "-d", "dummy"};
            for (const std::string& option : options)
                argv.push_back(option.c_str());
            argv.push_back(nullptr);
            execvp("jackd", const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        return pid > 0 && WaitUntil([&] { return Answers(); });
    }
    void Stop() {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    bool Answers() {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return true; // ended: nothing more to wait for
        }
        return ServerRuns();
    }
    bool Running() const { return pid > 0; }

    const std::string name;

private:
    const std::vector<std::string> options;
    pid_t pid = -1;
};

// Points the JACK clients made while it lives at another server.
class ServerChoice {
public:
    explicit ServerChoice(const std::string& server) {
        // The old value is copied before setenv runs, which may invalidate the pointer from
        // getenv.
        if (const char* previous = std::getenv("JACK_DEFAULT_SERVER"))
            saved = previous;
        setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    }
    ~ServerChoice() {
        if (saved)
            setenv("JACK_DEFAULT_SERVER", saved->c_str(), 1);
        else
            unsetenv("JACK_DEFAULT_SERVER");
    }

private:
    // Empty means the variable was not set, which is different from set to an empty text; the
    // destructor then removes it again.
    std::optional<std::string> saved;
};

TEST(JackRestart, ALaterOpenReachesARestartedServer) {
    PrivateServer server;
    const ServerChoice choice(server.name);
    ASSERT_TRUE(server.Start() && server.Running())
        << "jackd -n " << server.name << " does not start";
    const std::string peerName = "orvane-peer-" + std::to_string(getpid());
    auto peer = CreateJackBackend(peerName);
    CMidiPortList peerOutputs(MidiDirection::Output, {peer});
    CMidiPortList inputs(MidiDirection::Input, {CreateJackBackend("orvane-rx-restart")});
    CMidiInDevice in(inputs);
    const std::string port = "JACK " + peerName + ":out";
    peerOutputs.GetNumDevs();
    ASSERT_TRUE(in.OpenByName(port)) << in.GetLastErrorText();
    ASSERT_TRUE(in.Close());

    server.Stop();
    ASSERT_TRUE(server.Start());
    // Both clients come back with the server: the peer when it lists, ours when it opens.
    ASSERT_TRUE(WaitUntil([&] {
        peerOutputs.GetNumDevs();
        return in.OpenByName(port);
    })) << in.GetLastErrorText();
    EXPECT_TRUE(in.Close());
}

TEST(JackRestart, AStoppedServerEndsTheReceptionAndTheDeviceWithAMessage) {
    PrivateServer server;
    const ServerChoice choice(server.name);
    ASSERT_TRUE(server.Start() && server.Running())
        << "jackd -n " << server.name << " does not start";
    const std::string id = std::to_string(getpid());
    std::atomic<bool> stop{false};
    std::string deviceMessage;
    std::atomic<bool> deviceRan{true};
    std::thread device([&] {
        JackDeviceOptions options;
        options.clientName = "orvane-mmt8-" + id;
        options.sendAfter = std::chrono::minutes(10);
        deviceRan = RunJackDevice(
            options, [&] { return stop.load(); }, [](const std::string&) {}, deviceMessage);
    });
    CMidiPortList inputs(MidiDirection::Input, {CreateJackBackend("orvane-rx-stop-" + id)});
    CMidiPortList outputs(MidiDirection::Output, {CreateJackBackend("orvane-tx-stop-" + id)});
    CMidiInDevice in(inputs);
    CMidiOutDevice out(outputs);
    const std::string port = "JACK orvane-mmt8-" + id + ":out";
    ASSERT_TRUE(WaitUntil([&] { return in.OpenByName(port); })) << in.GetLastErrorText();
    ASSERT_TRUE(out.OpenByName("JACK orvane-mmt8-" + id + ":in")) << out.GetLastErrorText();
    CMidiTransfer transfer(in, out, kFullDumpMessageSize, kReceivePrompt);
    std::string message;
    ASSERT_TRUE(transfer.BeginReceive(message)) << message;
    EXPECT_EQ(in.GetPortFailure(), MidiResult::Ok);

    server.Stop();
    NeverCancel progress;
    EXPECT_EQ(RunTransfer(transfer, progress, std::chrono::milliseconds(10)),
              TransferResult::Failed);
    EXPECT_EQ(transfer.GetError(),
              "The MIDI input stopped, error: JACK: the JACK server has stopped\n");
    EXPECT_EQ(CMidiDevice::GetErrorText(out.GetPortFailure()), "JACK: the JACK server has stopped");
    device.join();
    EXPECT_FALSE(deviceRan);
    EXPECT_EQ(deviceMessage, "The JACK server has stopped\n");
    EXPECT_TRUE(in.Close());
    EXPECT_TRUE(out.Close());
}

// A client whose process callback, when told, holds up its period far past its end: the
// server runs late and reports an xrun to every client.
class LateClient {
public:
    explicit LateClient(const std::string& name) {
        jack_status_t status{};
        client = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (client != nullptr) {
            jack_set_process_callback(client, &LateClient::Process, this);
            jack_activate(client);
        }
    }
    ~LateClient() {
        if (client != nullptr)
            jack_client_close(client);
    }
    void HoldUpNextPeriod() { holdUp = true; }
    bool Runs() const { return client != nullptr; }

private:
    static int Process(jack_nframes_t, void* arg) {
        if (static_cast<LateClient*>(arg)->holdUp.exchange(false))
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return 0;
    }
    jack_client_t* client = nullptr;
    std::atomic<bool> holdUp{false};
};

TEST(JackDriverXrun, ASendDuringAnXrunFailsAndSaysToSendItAgain) {
    PrivateServer server("xrun", {"-p", "256"});
    const ServerChoice choice(server.name);
    ASSERT_TRUE(server.Start() && server.Running())
        << "jackd -n " << server.name << " does not start";
    const std::string id = std::to_string(getpid());
    LateClient late("orvane-late-" + id);
    ASSERT_TRUE(late.Runs());
    CMidiPortList inputs(MidiDirection::Input, {CreateJackBackend("orvane-xrx-" + id)});
    CMidiPortList outputs(MidiDirection::Output, {CreateJackBackend("orvane-xtx-" + id)});
    CMidiInDevice in(inputs);
    CMidiOutDevice out(outputs);
    inputs.GetNumDevs();
    outputs.GetNumDevs();
    ASSERT_TRUE(in.OpenByName("JACK orvane-xtx-" + id + ":out")) << in.GetLastErrorText();
    ASSERT_TRUE(out.OpenByName("JACK orvane-xrx-" + id + ":in")) << out.GetLastErrorText();
    ASSERT_TRUE(in.StartReceive());
    // Paced as the settings pace it, the dump takes long enough to be caught by the xrun.
    std::vector<uint8_t> dump = Message(20000);
    CMidiTransfer transfer(in, out);
    std::string message;
    ASSERT_EQ(transfer.BeginSend(dump, message), CMidiTransfer::SendStart::Running) << message;
    late.HoldUpNextPeriod();
    NeverCancel progress;
    ASSERT_EQ(RunTransfer(transfer, progress, std::chrono::milliseconds(10)),
              TransferResult::Failed);
    EXPECT_NE(transfer.GetError().find("xrun"), std::string::npos) << transfer.GetError();
    EXPECT_TRUE(transfer.GetError().ends_with("Send it again.\n")) << transfer.GetError();
}

TEST(JackUnavailable, ListsNoPortsAndOpeningGivesTheReason) {
    // A server name that no server has: the same as no server at all.
    const char* previous = std::getenv("JACK_DEFAULT_SERVER");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("JACK_DEFAULT_SERVER", "orvane-no-such-server", 1);
    {
        CMidiPortList inputs(MidiDirection::Input, {CreateJackBackend("orvane-absent")});
        CMidiInDevice in(inputs);
        const auto start = std::chrono::steady_clock::now();
        // The library's own complaints about the missing server stay off the terminal.
        testing::internal::CaptureStderr();
        EXPECT_EQ(in.GetNumDevs(), 0u);
        EXPECT_FALSE(in.OpenByName("JACK system:midi_capture_1"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(in.GetLastErrorText(), "JACK: the JACK server is not running");
    }
    if (previous != nullptr)
        setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}

} // namespace
