#pragma once

#include <optional>
#include <string>

class CMidiInDevice;
class CMidiOutDevice;
class CMmt8Document;
class IPrompter;
class QWidget;

// Receive: waits in the progress window for the device's dump. The document is replaced only
// when a received dump loads; it is then marked modified (its file path and title stay the
// caller's). False, with the document as it was, when nothing was loaded.
bool ReceiveDump(QWidget* parent, CMidiInDevice& in, CMidiOutDevice& out, CMmt8Document& document,
                 IPrompter& prompter);

// Send: the document's dump to the output device, in the progress window while it takes time.
// "Sent N bytes" for the status bar when it went out; nothing when it was refused or cancelled.
std::optional<std::string> SendDump(QWidget* parent, CMidiInDevice& in, CMidiOutDevice& out,
                                    const CMmt8Document& document, IPrompter& prompter);
