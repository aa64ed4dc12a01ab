#!/usr/bin/python3
"""Checks vuv2's MIDI conversions against mido on real music.

For every Standard MIDI File in MUSIC_DIR (read in place):
1. `vuv2 mds` converts it; this script reads the MDS file with its own
   parser (records, stream events, tempo) and checks that every note-on,
   note-off and tempo change, and the end of the piece, lands at the same
   time in seconds as in mido's reading of the original file, within 1 ms.
2. The MDS files are packed into an archive with `vuv2 pack`; `vuv2 midi`
   writes each element back as a MIDI file, whose mido timeline must equal
   the original's within 1 ms.

Usage: midi_timeline_check.py --vuv2 PATH --music MUSIC_DIR
"""
import argparse
import pathlib
import struct
import subprocess
import sys
import tempfile

TOLERANCE = 0.001  # seconds
DEFAULT_TEMPO = 500000  # microseconds per quarter note

try:
    import mido
except ImportError:
    sys.exit("midi_timeline_check: python3-mido is missing for /usr/bin/python3 "
             "(scripts/install-deps.sh installs it)")


def mido_timeline(path):
    """(seconds, what...) of every note-on, note-off and tempo change, then the end."""
    timeline = []
    seconds = 0.0
    for message in mido.MidiFile(str(path)):
        seconds += message.time
        if message.type in ("note_on", "note_off"):
            timeline.append((seconds, message.type, message.channel, message.note, message.velocity))
        elif message.type == "set_tempo":
            timeline.append((seconds, "tempo", message.tempo))
    timeline.append((seconds, "end"))
    return timeline


class MdsError(Exception):
    pass


def mds_timeline(data):
    """The same timeline read from an MDS file, as stream output plays it."""
    def word(offset):
        if offset + 4 > len(data):
            raise MdsError(f"cut short at byte {offset}")
        return struct.unpack_from("<I", data, offset)[0]

    if data[0:4] != b"RIFF" or data[8:12] != b"MIDS" or data[12:16] != b"fmt ":
        raise MdsError("not an MDS file")
    format_length = word(16)
    division = word(20)
    buffer_size = word(24)
    if division == 0 or division & 0x8000:
        raise MdsError(f"time format {division:#x} is not ticks per quarter note")
    position = 20 + format_length
    if data[position:position + 4] != b"data":
        raise MdsError("no data chunk")
    records = word(position + 8)
    position += 12

    timeline = []
    tempo = DEFAULT_TEMPO
    seconds = 0.0
    tick = 0
    for record in range(records):
        start_tick, length = word(position), word(position + 4)
        position += 8
        if start_tick != tick:
            raise MdsError(f"record {record} starts at tick {start_tick}, not {tick}")
        if length > buffer_size:
            raise MdsError(f"record {record} has {length} bytes, more than {buffer_size}")
        end = position + length
        while position < end:
            delta, stream, event = word(position), word(position + 4), word(position + 8)
            position += 12
            if stream != 0:
                raise MdsError(f"stream identifier {stream} at byte {position - 8}")
            tick += delta
            seconds += delta * tempo / (division * 1e6)
            kind, value = event >> 24, event & 0xFFFFFF
            if kind & 0x80:
                position += (value + 3) // 4 * 4
            elif kind == 0x00:
                status, first, second = value & 0xFF, value >> 8 & 0xFF, value >> 16
                if status & 0xF0 == 0x90:
                    timeline.append((seconds, "note_on", status & 0x0F, first, second))
                elif status & 0xF0 == 0x80:
                    timeline.append((seconds, "note_off", status & 0x0F, first, second))
            elif kind == 0x01:
                tempo = value
                timeline.append((seconds, "tempo", value))
            elif kind != 0x02:
                raise MdsError(f"unexpected event type {kind:#x}")
        if position != end:
            raise MdsError(f"record {record}: an event runs past its end")
    timeline.append((seconds, "end"))
    return timeline, records


def compare(expected, got):
    """The largest time difference; raises AssertionError on any other difference."""
    if len(expected) != len(got):
        raise AssertionError(f"{len(got)} timeline entries, expected {len(expected)}")
    worst = 0.0
    for index, (want, have) in enumerate(zip(expected, got)):
        if want[1:] != have[1:]:
            raise AssertionError(f"entry {index}: {have[1:]} where {want[1:]} belongs")
        error = abs(want[0] - have[0])
        if error > TOLERANCE:
            raise AssertionError(f"entry {index} {want[1:]}: at {have[0]:.6f} s, expected {want[0]:.6f} s")
        worst = max(worst, error)
    return worst


def run(arguments):
    result = subprocess.run(arguments, capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(arguments)} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vuv2", required=True)
    parser.add_argument("--music", required=True, type=pathlib.Path)
    options = parser.parse_args()
    files = sorted(options.music.glob("*.mid"))
    if not files:
        sys.exit(f"midi_timeline_check: no *.mid files in {options.music} "
                 "(scripts/install-deps.sh installs openttd-openmsx)")

    failed = 0
    worst_mds = worst_midi = 0.0
    notes = 0
    with tempfile.TemporaryDirectory() as temporary:
        root = pathlib.Path(temporary)
        (root / "tree" / "midi").mkdir(parents=True)
        # A startup file must name a scenario folder; it may stay empty.
        (root / "tree" / "scenario").mkdir()
        (root / "tree" / "startup.ini").write_bytes(
            b"[Path]\r\nScenario=scenario\r\nMidi=midi\r\n[Extention]\r\nMidi=mds\r\n")
        originals = {}
        for number, path in enumerate(files, 1):
            name = f"M{number:02d}"
            mds = root / "tree" / "midi" / f"{name}.mds"
            try:
                expected = mido_timeline(path)
                run([options.vuv2, "mds", str(path), "-o", str(mds)])
                got, records = mds_timeline(mds.read_bytes())
                error = compare(expected, got)
            except (AssertionError, MdsError) as problem:
                print(f"FAIL mds {path.name}: {problem}")
                failed += 1
                continue
            originals[name] = (path, expected)
            worst_mds = max(worst_mds, error)
            notes += sum(1 for entry in expected if entry[1] in ("note_on", "note_off"))
            print(f"ok   mds {path.name}: {path.stat().st_size} -> {mds.stat().st_size} bytes, "
                  f"{records} records, {len(expected) - 1} notes and tempos, "
                  f"largest error {error * 1000:.6f} ms")

        archive = root / "music.arc"
        run([options.vuv2, "pack", "-C", str(root / "tree"), "startup.ini", "-o", str(archive)])
        for name, (path, expected) in originals.items():
            written = root / f"{name}.mid"
            try:
                run([options.vuv2, "midi", str(archive), name, "-o", str(written)])
                error = compare(expected, mido_timeline(written))
            except (AssertionError, MdsError, OSError, ValueError, EOFError) as problem:
                print(f"FAIL midi {path.name} ({name}): {problem}")
                failed += 1
                continue
            worst_midi = max(worst_midi, error)
            print(f"ok   midi {path.name} ({name}): largest error {error * 1000:.6f} ms")

    passed = 2 * len(files) - failed
    print(f"{len(files)} files, {notes} notes; largest error {worst_mds * 1000:.6f} ms (mds), "
          f"{worst_midi * 1000:.6f} ms (midi)")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
