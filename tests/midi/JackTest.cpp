// The JACK driver against a running server (./test starts one with the dummy backend): two
// clients in this process, one sending and one receiving.

#include "MidiTestSupport.h"
#include "midi/MidiTransfer.h"
#include "midi/jack/JackBackend.h"
#include "model/ImageCodec.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <cstdlib>
#include <random>
#include <unistd.h>

namespace {

using test::Message;
using test::WaitUntil;

bool ServerRuns() {
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("orvane-probe", JackNoStartServer, &status);
    if (probe == nullptr)
        return false;
    jack_client_close(probe);
    return true;
}

class JackDriver : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ServerRuns())
            GTEST_SKIP() << "no JACK server runs (start one: jackd --no-realtime -d dummy)";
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
        ASSERT_TRUE(in->OpenByName("JACK " + senderName + ":out")) << in->GetLastErrorText();
        ASSERT_TRUE(out->OpenByName("JACK " + receiverName + ":in")) << out->GetLastErrorText();
        out->bufferDelay = 0;
        out->sysexDelay = 0;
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
    EXPECT_EQ(std::find(names.begin(), names.end(), "JACK " + receiverName + ":out"), names.end());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(JackDriver, CarriesMessagesByteExact) {
    OpenBoth();
    ASSERT_TRUE(in->StartReceive());
    std::vector<uint8_t> data = Message(600);
    const auto second = Message(100, 0x20);
    data.insert(data.end(), second.begin(), second.end());
    ASSERT_TRUE(out->QueueSysex(data));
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
    CMidiTransfer transfer(*in, *out);
    ASSERT_TRUE(in->StartReceive());
    std::string message;
    ASSERT_NE(transfer.BeginSend(dump, message), CMidiTransfer::SendStart::Refused) << message;
    ASSERT_TRUE(
        WaitUntil([&] { return !Messages().empty() && Messages()[0].size() == dump.size(); }));
    EXPECT_EQ(Messages()[0], dump);
}

TEST_F(JackDriver, OpeningAPortThatVanishedFailsWithCode2) {
    EXPECT_FALSE(in->OpenByName("JACK nobody:out"));
    EXPECT_EQ(in->GetLastError(), 2u);
}

TEST_F(JackDriver, ClosesAndReopens) {
    OpenBoth();
    ASSERT_TRUE(in->Close());
    ASSERT_TRUE(out->Close());
    OpenBoth();
    ASSERT_TRUE(in->StartReceive());
    ASSERT_TRUE(out->QueueSysex(Message(50)));
    ASSERT_TRUE(WaitUntil([&] { return Messages().size() == 1 && Messages()[0].size() == 50; }));
}

} // namespace

namespace {

TEST(JackUnavailable, ListsNoPortsAndOpeningGivesTheReason) {
    // A server name that no server has: the same as no server at all.
    const char* previous = std::getenv("JACK_DEFAULT_SERVER");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("JACK_DEFAULT_SERVER", "orvane-no-such-server", 1);
    {
        CMidiPortList inputs(MidiDirection::Input, {CreateJackBackend("orvane-absent")});
        CMidiInDevice in(inputs);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(in.GetNumDevs(), 0u);
        EXPECT_FALSE(in.OpenByName("JACK system:midi_capture_1"));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(in.GetLastErrorText(), "JACK: the JACK server is not running");
    }
    if (previous != nullptr)
        setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}

} // namespace
