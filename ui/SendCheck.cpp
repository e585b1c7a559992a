/*
 * Turns the comparison of two memories into text and picks the box that shows it.
 */
#include "ui/SendCheck.h"

#include "model/MemoryCompare.h"
#include "ui/Prompter.h"

std::string DescribeSendCheck(const CMmt8Document& sent, const CMmt8Document& held) {
    const MemoryComparison comparison = CompareMemories(sent, held);
    if (comparison.Same())
        return kSendCheckSame;
    return "The device holds something else than was sent:\n" +
           DescribeComparison(comparison, "what was sent", "the device");
}

void ShowSendCheck(const CMmt8Document& sent, const CMmt8Document& held, IPrompter& prompter) {
    const std::string text = DescribeSendCheck(sent, held);
    // Compares contents, not pointers: the note appears only while DescribeSendCheck returns
    // kSendCheckSame unchanged for equal memories.
    if (text == kSendCheckSame)
        prompter.ShowNote(text);
    else
        prompter.ShowText(kSendCheckTitle, text);
}
