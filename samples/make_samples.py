#!/usr/bin/env python3
"""Writes the sample startup-file tree: one small element of every kind.

Run it from anywhere; it rewrites the files beside it. The files are committed,
so nothing needs to run this script to use the samples.
"""
import math
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent


def write(relative, data):
    path = HERE / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def startup_file():
    lines = [
        "; Where the loose elements of this tree lie. The folders are relative:",
        "; they are taken from the current directory (vuv2 -C samples ...).",
        "[Path]",
        "Scenario=scenario",
        "Bitmap=bitmap",
        "Wave=wave",
        "Midi=midi",
        "SysEx=sysex",
        "",
        "[Extention]",
        "Scenario=sco",
        "Bitmap=bmp",
        "Wave=wav",
        "Midi=mds",
        "SysEx=syx",
    ]
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def scenario(lines):
    return ("\r\n".join(lines) + "\r\n").encode("cp932")


def bitmap_with_colour_use():
    """An 8-bit BMP of 16 x 8 pixels with four colours, then its WPAL block."""
    width, height = 16, 8
    colours = [(0, 0, 0), (255, 255, 255), (200, 40, 40), (40, 80, 200)]  # r, g, b
    stride = (width + 3) // 4 * 4
    rows = []
    counts = [0] * len(colours)
    for y in range(height):  # bottom-up
        row = bytearray()
        for x in range(width):
            if y in (0, height - 1) or x in (0, width - 1):
                index = 0
            elif (x // 4 + y // 2) % 2 == 0:
                index = 2
            else:
                index = 3 if x > width // 2 else 1
            counts[index] += 1
            row.append(index)
        row.extend(b"\0" * (stride - width))
        rows.append(bytes(row))
    bits = b"".join(rows)
    colour_table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(bits), 2835, 2835,
                       len(colours), len(colours))
    off_bits = 14 + len(info) + len(colour_table)
    file_size = off_bits + len(bits)
    header = b"BM" + struct.pack("<IHHI", file_size, 0, 0, off_bits)
    bmp = header + info + colour_table + bits
    assert len(bmp) == file_size
    # The colour-use block: red, green, blue, a fourth byte, and how many pixels use it.
    entries = b"".join(struct.pack("<BBBBi", r, g, b, 0, counts[i])
                       for i, (r, g, b) in enumerate(colours))
    return bmp + b"WPAL" + struct.pack("<i", len(colours)) + entries


def wave_chime():
    """0.15 s of a decaying two-tone chime, 8-bit mono PCM at 11,025 Hz."""
    rate = 11025
    samples = bytearray()
    for n in range(int(rate * 0.15)):
        t = n / rate
        value = (math.sin(2 * math.pi * 880 * t) + 0.5 * math.sin(2 * math.pi * 1320 * t))
        value *= math.exp(-t * 18) / 1.5
        samples.append(max(0, min(255, int(round(128 + 100 * value)))))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)  # PCM, mono, 8 bits
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(samples)) + bytes(samples)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def midi_event(delta, event):
    """One stream event: delta time, stream identifier 0, event word."""
    return struct.pack("<III", delta, 0, event)


def short_message(status, data1=0, data2=0):
    return (0x00 << 24) | status | (data1 << 8) | (data2 << 16)


def tempo(microseconds_per_quarter):
    return (0x01 << 24) | microseconds_per_quarter


def mds_theme():
    """A four-bar arpeggio as ready-made stream buffers: RIFF form "MIDS"."""
    division = 96  # ticks per quarter note
    records = []
    tick = 0
    notes = [60, 64, 67, 72, 67, 64, 60, 55]
    for bar in range(4):
        events = b""
        start = tick
        if bar == 0:
            events += midi_event(0, tempo(500000))
            events += midi_event(0, short_message(0xC0, 11))  # programme: vibraphone
        for i, note in enumerate(notes):
            pitch = note + (0, 5, 7, 0)[bar]
            events += midi_event(0, short_message(0x90, pitch, 96))
            events += midi_event(division // 2, short_message(0x80, pitch, 0))
            tick += division // 2
        records.append((start, events))
    max_buffer = max(len(events) for _, events in records)
    fmt = struct.pack("<III", division, max_buffer, 0)
    data = struct.pack("<I", len(records))
    for start, events in records:
        data += struct.pack("<II", start, len(events)) + events
    body = b"MIDS" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    write("startup.ini", startup_file())
    write("scenario/OPENING.sco", scenario([
        "; opening scene",
        "#bg TITLE",
        "#bgm THEME",
        "#se CHIME",
        "「ようこそ。」",
        "#jump CH1\\START",
    ]))
    write("scenario/CH1/START.sco", scenario([
        "; chapter one",
        "#sysex RESET",
        "「第一章」",
        "#end",
    ]))
    write("bitmap/TITLE.bmp", bitmap_with_colour_use())
    write("wave/CHIME.wav", wave_chime())
    write("midi/THEME.mds", mds_theme())
    write("sysex/RESET.syx", bytes([0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7]))  # General MIDI on


if __name__ == "__main__":
    main()
