/*
 * Polls the input once per tick, starting it when idle and otherwise searching its stored messages
 * for a dump.
 */
#include "midi/DumpListener.h"

#include "sysex/SysexReader.h"

std::optional<std::vector<uint8_t>> CDumpListener::Tick(bool busy) {
    if (busy || !in.IsOpen())
        return std::nullopt;
    if (!in.IsReceiving()) {
        // A failure shows as the input not receiving: the next tick tries again.
        in.StartReceive();
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> dump;
    in.VisitMessages([&](const CMidiMessage& message) {
        bool isDump = false;
        const auto bytes = message.bytes.Bytes();
        IdentifyDump(bytes, &isDump);
        if (!isDump || !message.IsComplete())
            return true;
        dump.emplace(bytes.begin(), bytes.end());
        return false;
    });
    // With the limit of 64 the restart comes at the 65th message; dump already holds its own copy
    // of the bytes.
    if (dump || in.GetMessageCount() > kMessageLimit || in.GetLostBytes() != 0)
        in.StartReceive();
    return dump;
}
