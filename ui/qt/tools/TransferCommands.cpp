/*
 * Runs a dump transfer in either direction as a call that returns only when it has ended, with
 * refusals and errors shown through the prompter. Each direction starts a CMidiTransfer and, while
 * that is running, leaves the wait to RunProgress. A received dump is loaded into a spare document
 * first, and a document to send is checked for capacity and encoded before the transfer begins.
 */
#include "ui/qt/tools/TransferCommands.h"

#include "midi/MidiTransfer.h"
#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "streams/Format.h"
#include "ui/FileCommands.h"
#include "ui/Prompter.h"
#include "ui/qt/tools/MidiProgressDlg.h"

#include <memory>

namespace {

// False when cancelled, or when the transfer failed (its message shown).
bool RunProgress(QWidget* parent, CMidiTransfer& transfer, IPrompter& prompter) {
    CMidiProgressDlg dialog(transfer, parent);
    if (dialog.exec() == QDialog::Accepted)
        return true;
    // An empty error means the user cancelled, which needs no message.
    if (!transfer.GetError().empty())
        prompter.ShowError(transfer.GetError());
    return false;
}

} // namespace

bool ReceiveDump(QWidget* parent, CMidiInDevice& in, CMidiOutDevice& out, CMmt8Document& document,
                 IPrompter& prompter) {
    CMidiTransfer transfer(in, out, kFullDumpMessageSize, kReceivePrompt);
    std::string message;
    if (!transfer.BeginReceive(message)) {
        prompter.ShowError(message);
        return false;
    }
    if (!RunProgress(parent, transfer, prompter))
        return false;
    // A dump the loader refuses must not cost the user the memory in the window.
    auto received = std::make_unique<CMmt8Document>();
    std::vector<std::string> errors;
    const bool loaded = transfer.LoadReceived(*received, errors);
    // These are shown whether or not the load succeeded, so a dump can load and still bring
    // messages with it.
    for (const std::string& error : errors)
        prompter.ShowError(error);
    if (!loaded)
        return false;
    document = std::move(*received);
    return true;
}

std::optional<std::string> SendDump(QWidget* parent, CMidiInDevice& in, CMidiOutDevice& out,
                                    const CMmt8Document& document, IPrompter& prompter) {
    const std::string refusal = GetCapacityRefusal(document.GetImageSize());
    if (!refusal.empty()) {
        prompter.ShowError(refusal);
        return std::nullopt;
    }
    const std::vector<uint8_t> dump = EncodeDump(document);
    CMidiTransfer transfer(in, out);
    std::string message;
    // A send may be over by the time BeginSend returns; Finished then skips the progress window
    // and goes straight to the byte count.
    switch (transfer.BeginSend(dump, message)) {
    case CMidiTransfer::SendStart::Refused:
        prompter.ShowError(message);
        return std::nullopt;
    case CMidiTransfer::SendStart::Running:
        if (!RunProgress(parent, transfer, prompter))
            return std::nullopt;
        break;
    case CMidiTransfer::SendStart::Finished:
        break;
    }
    // Counts the bytes of the encoded dump, not the document's image size.
    return Format("Sent %u bytes", static_cast<uint32_t>(dump.size()));
}
