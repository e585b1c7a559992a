// The ALSA backend on a machine without a sequencer: no ports, and opening ends in a message.

#include "midi/MidiInDevice.h"
#include "midi/OpenDevices.h"
#include "midi/alsa/AlsaBackend.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// stat succeeds only where the sequencer's device node is there. The tests below then skip
// themselves, since listing and opening would depend on the ports of that machine.
bool HaveSequencer() {
    struct stat info;
    return stat("/dev/snd/seq", &info) == 0;
}

TEST(AlsaBackend, WithoutASequencerListsNoPortsAndOpeningFailsQuickly) {
    if (HaveSequencer())
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    auto backend = CreateAlsaBackend();
    EXPECT_TRUE(backend->ListPorts(MidiDirection::Input).empty());
    EXPECT_TRUE(backend->ListPorts(MidiDirection::Output).empty());

    // Starts null and has to stay null through the failed open, so that a caller is left with
    // nothing to close.
    IMidiConnection* handle = nullptr;
    const auto start = std::chrono::steady_clock::now();
    const MidiResult result =
        backend->Open(MidiDirection::Input, "ALSA UM-ONE:UM-ONE MIDI 1", nullptr, handle);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(result, MidiResult::Ok);
    EXPECT_EQ(handle, nullptr);
    // The tail is the system's text for ENOENT, which the absent device node gives. The result
    // therefore has to carry the system error along, not just a general failure.
    EXPECT_EQ(GetMidiErrorText(result), "ALSA sequencer: No such file or directory");
}

TEST(AlsaBackend, OpenDevicesShowsTheSystemsMessage) {
    if (HaveSequencer())
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    CMidiPortList inputs(MidiDirection::Input, {CreateAlsaBackend()});
    CMidiPortList outputs(MidiDirection::Output, {CreateAlsaBackend()});
    CMidiInDevice in(inputs);
    CMidiOutDevice out(outputs);
    MidiSettings settings;
    settings.midiInDevice = "ALSA UM-ONE:UM-ONE MIDI 1";
    std::vector<std::string> errors;
    // The status callback is left empty: a report may ask for errors only.
    OpenDevicesReport report{{}, [&](const std::string& e) { errors.push_back(e); }};
    EXPECT_FALSE(OpenDevices(in, out, settings, report));
    // The settings name no output port, so the input alone is tried and one error is expected.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Can't open device \"ALSA UM-ONE:UM-ONE MIDI 1\", error: ALSA "
                         "sequencer: No such file or directory\n");
    EXPECT_FALSE(in.IsOpen());
}

} // namespace
