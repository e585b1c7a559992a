#!/usr/bin/env python3
"""Reads every exported .mid in a folder with mido and compares its events with the .txt beside it."""
import collections
import pathlib
import sys

import mido


def describe(msg):
    if msg.type in ("note_on", "note_off"):
        return f"{msg.type} {msg.channel} {msg.note} {msg.velocity}"
    if msg.type == "control_change":
        return f"control_change {msg.channel} {msg.control} {msg.value}"
    if msg.type == "program_change":
        return f"program_change {msg.channel} {msg.program}"
    if msg.type == "aftertouch":
        return f"aftertouch {msg.channel} {msg.value}"
    if msg.type == "pitchwheel":
        return f"pitchwheel {msg.channel} {msg.pitch}"
    if msg.type == "sysex":
        return "sysex " + " ".join(str(b) for b in msg.data)
    if msg.type in ("track_name", "marker"):
        return f"{msg.type} {msg.name if msg.type == 'track_name' else msg.text}"
    if msg.type == "set_tempo":
        return f"set_tempo {msg.tempo}"
    if msg.type == "time_signature":
        return (f"time_signature {msg.numerator} {msg.denominator} "
                f"{msg.clocks_per_click} {msg.notated_32nd_notes_per_beat}")
    if msg.type == "channel_prefix":
        return f"channel_prefix {msg.channel}"
    return msg.type


def main(folder):
    files = sorted(pathlib.Path(folder).glob("*.mid"))
    if not files:
        print("no files to check")
        return 1
    failures = 0
    for path in files:
        midi = mido.MidiFile(str(path))
        found = collections.Counter()
        if midi.type != 1 or midi.ticks_per_beat != 96:
            print(f"{path.name}: type {midi.type}, {midi.ticks_per_beat} ticks a beat")
            failures += 1
        for index, track in enumerate(midi.tracks):
            tick = 0
            for msg in track:
                tick += msg.time
                found[f"{index} {tick} {describe(msg)}"] += 1
        expected = collections.Counter(
            line for line in path.with_suffix(".txt").read_text().splitlines() if line)
        if found != expected:
            failures += 1
            print(f"{path.name}: differs")
            for line in sorted((expected - found).elements())[:10]:
                print(f"  missing: {line}")
            for line in sorted((found - expected).elements())[:10]:
                print(f"  unexpected: {line}")
        else:
            print(f"{path.name}: {sum(found.values())} events as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
