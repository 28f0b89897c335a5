#!/usr/bin/env python3
"""Clicks in WAV files, for alignment checks.
  click-wav.py write OUT RATE CHANNELS FRAMES AT...  a 32-bit WAV, silent but for 0.5 on the first two
                                                     channels at each frame AT
  click-wav.py find FILE                             the file's frame count, then every frame at which
                                                     its first channel exceeds 0.1 in magnitude"""
import struct
import sys


def write(path, rate, channels, frames, clicks):
    data = bytearray(frames * channels * 4)
    for at in clicks:
        for channel in (0, 1):
            struct.pack_into('<i', data, (at * channels + channel) * 4, 2 ** 30)
    header = struct.pack('<4sI4s4sIHHIIHH4sI', b'RIFF', 36 + len(data), b'WAVE', b'fmt ', 16, 1, channels, rate,
                         rate * channels * 4, channels * 4, 32, b'data', len(data))
    with open(path, 'wb') as out:
        out.write(header + data)


def read(path):
    with open(path, 'rb') as f:
        content = f.read()
    position, fmt = 12, None
    while position + 8 <= len(content):
        chunk, size = struct.unpack_from('<4sI', content, position)
        if chunk == b'fmt ':
            fmt = struct.unpack_from('<HHIIHH', content, position + 8)
        elif chunk == b'data':
            return fmt, content[position + 8:position + 8 + size]
        position += 8 + size + (size & 1)
    raise SystemExit(path + ': no data chunk')


def find(path):
    (tag, channels, _, _, block, bits), data = read(path)
    frames = len(data) // block
    floating = tag == 3 or (tag == 0xFFFE and bits == 32)
    width = bits // 8
    found = []
    for frame in range(frames):
        offset = frame * block
        if floating:
            value = struct.unpack_from('<f', data, offset)[0]
        else:
            value = int.from_bytes(data[offset:offset + width], 'little', signed=True) / 2 ** (bits - 1)
        if abs(value) > 0.1:
            found.append(frame)
    print(frames, *found)


if sys.argv[1] == 'write':
    write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), [int(a) for a in sys.argv[6:]])
elif sys.argv[1] == 'find':
    find(sys.argv[2])
else:
    raise SystemExit(__doc__)
