#!/usr/bin/python3
"""Prints mido's timeline of the notes of a Standard MIDI File, one a line:
seconds, on or off (a note-on of velocity 0 is off), channel, note, velocity.

Usage: mido_note_times.py FILE.mid
"""
import sys

try:
    import mido
except ImportError:
    sys.exit("mido_note_times: python3-mido is missing for /usr/bin/python3 "
             "(scripts/install-deps.sh installs it)")

seconds = 0.0
for message in mido.MidiFile(sys.argv[1]):
    seconds += message.time
    if message.type in ("note_on", "note_off"):
        on = message.type == "note_on" and message.velocity > 0
        print(f"{seconds:.9f} {'on' if on else 'off'} {message.channel} {message.note} {message.velocity}")
