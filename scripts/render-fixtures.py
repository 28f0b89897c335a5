#!/usr/bin/env python3
"""Small WAV files for the render checks, written and read without the project's own code.

  make OUT --mask HEX [--channels N] [--rate HZ] [--seconds S] [--level DBFS] [--bext-time-reference N]
       [--bext-description TEXT] [--ixml TEXT] [--streamed] [--bw64]
      Each channel holds a tone that names its speaker (see TONES); --streamed writes the sizes a
      pipe writer leaves (0xFFFFFFFF); --bw64 a BW64 header with its ds64 chunk; --mask 0 writes a plain
      PCM header.
  speakers FILE      the speaker each channel's tone names, in stored order ("L R C LFE Lsr Rsr Ls Rs")
  chunk FILE ID      the chunk's body in hex ("" when absent)
  frames FILE        the frames its data chunk holds
  mask FILE          its channel mask in hex ("none" for plain PCM)
"""
import math
import struct
import sys

# Channel types by WAVE_FORMAT_EXTENSIBLE bit, as a 5.1 / 7.1 folder reads them.
BITS = {0: "L", 1: "R", 2: "C", 3: "LFE", 4: "BL", 5: "BR", 9: "SL", 10: "SR", 8: "BC", 6: "FLC", 7: "FRC"}
TONES = {"L": 500, "R": 700, "C": 900, "LFE": 60, "Ls": 1100, "Rs": 1300, "Lsr": 1500, "Rsr": 1700,
         "BC": 1900, "FLC": 2100, "FRC": 2300}


def speakers_of(mask, channels):
    names = [BITS[bit] for bit in range(32) if mask >> bit & 1]
    if channels == 6:
        table = {"BL": "Ls", "BR": "Rs", "SL": "Ls", "SR": "Rs"}
    else:
        table = {"BL": "Lsr", "BR": "Rsr", "SL": "Ls", "SR": "Rs"}
    return [table.get(name, name) for name in names]


def chunk(name, body):
    return name + struct.pack("<I", len(body)) + body + (b"\0" if len(body) & 1 else b"")


def bext(description, time_reference):
    body = description.encode()[:256].ljust(256, b"\0") + b"Tessaly test".ljust(32, b"\0") + b"".ljust(32, b"\0")
    body += b"2026-12-13" + b"10:00:00" + struct.pack("<Q", time_reference) + struct.pack("<H", 1)
    return body + b"\0" * (64 + 190)


def make(args):
    out = args[0]
    pairs = [a for a in args[1:] if a not in ("--streamed", "--bw64")]
    options = dict(zip(pairs[0::2], pairs[1::2]))
    mask = int(options["--mask"], 16)
    channels = int(options.get("--channels", bin(mask).count("1") or 8))
    rate = int(options.get("--rate", 48000))
    frames = int(float(options.get("--seconds", 1)) * rate)
    amplitude = 10 ** (float(options.get("--level", -12)) / 20)
    names = speakers_of(mask, channels) if mask else (["L", "R", "C", "LFE", "Ls", "Rs", "Lsr", "Rsr"][:channels])
    data = bytearray()
    for n in range(frames):
        for name in names:
            value = amplitude * math.sin(2 * math.pi * TONES[name] * n / rate)
            data += struct.pack("<i", max(-8388608, min(8388607, round(value * 8388608))))[:3]
    block = 3 * channels
    if mask:
        fmt = struct.pack("<HHIIHHHHI", 0xFFFE, channels, rate, rate * block, block, 24, 22, 24, mask)
        fmt += bytes([1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
    else:
        fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * block, block, 24)
    bw64 = "--bw64" in args
    body = b"WAVE"
    if bw64:
        body += chunk(b"ds64", struct.pack("<QQQI", 0, len(data), frames, 0))
    body += chunk(b"fmt ", fmt)
    if "--bext-time-reference" in options or "--bext-description" in options:
        body += chunk(b"bext", bext(options.get("--bext-description", ""), int(options.get("--bext-time-reference", 0))))
    if "--ixml" in options:
        body += chunk(b"iXML", options["--ixml"].encode())
    streamed = "--streamed" in args
    body += b"data" + struct.pack("<I", 0xFFFFFFFF if streamed or bw64 else len(data)) + bytes(data)
    if bw64:  # the ds64 chunk holds the RIFF size
        body = body[:12] + struct.pack("<Q", len(body)) + body[20:]
    riff_size = 0xFFFFFFFF if streamed or bw64 else len(body)
    with open(out, "wb") as f:
        f.write((b"BW64" if bw64 else b"RIFF") + struct.pack("<I", riff_size) + body)


def chunks(path):
    data = open(path, "rb").read()
    position, found = 12, {}
    while position + 8 <= len(data):
        name, size = data[position:position + 4].decode("latin-1"), struct.unpack("<I", data[position + 4:position + 8])[0]
        found.setdefault(name, (position + 8, size))
        if name == "data":
            break
        position += 8 + size + (size & 1)
    return data, found


def samples(path):
    data, found = chunks(path)
    offset, size = found["fmt "]
    tag, channels, rate, _, block, bits = struct.unpack("<HHIIHH", data[offset:offset + 16])
    if tag == 0xFFFE:
        tag = struct.unpack("<H", data[offset + 24:offset + 26])[0]
    start, length = found["data"]
    length = min(length, len(data) - start)
    width = bits // 8
    values = []
    for frame in range(min(length // block, 4800)):
        row = []
        for channel in range(channels):
            raw = data[start + frame * block + channel * width:start + frame * block + (channel + 1) * width]
            if tag == 3:
                row.append(struct.unpack("<f", raw)[0])
            else:
                row.append(int.from_bytes(raw, "little", signed=True) / 2 ** (bits - 1))
        values.append(row)
    return values, rate, channels


def goertzel(signal, frequency, rate):
    coefficient = 2 * math.cos(2 * math.pi * frequency / rate)
    s1 = s2 = 0.0
    for x in signal:
        s1, s2 = x + coefficient * s1 - s2, s1
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2


def speakers(path):
    values, rate, channels = samples(path)
    result = []
    for channel in range(channels):
        signal = [row[channel] for row in values[rate // 50:]]
        powers = {name: goertzel(signal, tone, rate) for name, tone in TONES.items()}
        best = max(powers, key=powers.get)
        result.append(best if powers[best] > 1e-3 else "-")
    print(" ".join(result))


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "make":
        make(args)
    elif command == "speakers":
        speakers(args[0])
    elif command == "chunk":
        data, found = chunks(args[0])
        offset, size = found.get(args[1], (0, 0))
        print(data[offset:offset + size].hex())
    elif command == "frames":
        data, found = chunks(args[0])
        offset, size = found["fmt "]
        block = struct.unpack("<H", data[offset + 12:offset + 14])[0]
        print(found["data"][1] // block)
    elif command == "mask":
        data, found = chunks(args[0])
        offset, size = found["fmt "]
        tag = struct.unpack("<H", data[offset:offset + 2])[0]
        print(hex(struct.unpack("<I", data[offset + 20:offset + 24])[0]) if tag == 0xFFFE else "none")


if __name__ == "__main__":
    main()
