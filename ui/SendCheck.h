#pragma once

#include <string>

class CMmt8Document;
class IPrompter;

// The check after a Send: the memory the device sent back, held against the one that was sent.

inline constexpr const char* kSendCheckSame = "The device holds exactly what was sent\n";
inline constexpr const char* kSendCheckTitle = "What the device holds";
// The offer in the progress window once the send has ended.
inline constexpr const char* kSendCheckChoice = "Check it";

// kSendCheckSame, or what differs between what was sent and what the device holds.
std::string DescribeSendCheck(const CMmt8Document& sent, const CMmt8Document& held);
// The same as a note when the device holds what was sent, else in the text view.
void ShowSendCheck(const CMmt8Document& sent, const CMmt8Document& held, IPrompter& prompter);
