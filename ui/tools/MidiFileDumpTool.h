#pragma once

class IPrompter;

// Tools > Midi File Dump: asks for a Standard MIDI File and shows its listing in the text view
// titled "MIDI File Dump". A file that cannot be read, or is no Standard MIDI File, shows the
// reader's message instead; one cut short shows the message, then what could be read.
void RunMidiFileDump(IPrompter& prompter);
