#!/usr/bin/env python3
"""Sets parameters of our plug-in in the state a DAW saved in its session, for parameters the DAW
offers no control for (Ardour lists only a VST3's automatable parameters). The session keeps the
VST3 state as a preset stream: a header, the component's chunk (our "VC2!" block, whose document
holds every parameter by key in each program slot, then JUCE's own data) and a list of the chunks.
  set-plugin-state.py SESSION.ardour Key=normalised-value ...
Sets the keys in the current program slot of every VST3 state of ours in the session."""
import base64
import re
import struct
import sys

MAGIC = b'VC2!'


def with_values(document, values):
    current = re.search(rb'CURRENTPRESET="(\d+)"', document)
    slot = b'PRESET' + (current.group(1) if current else b'0')
    start = document.index(b'<' + slot + b' ')
    end = document.index(b'/>', start)
    element = document[start:end]
    for key, value in values.items():
        element, count = re.subn(rb'(\s' + re.escape(key) + rb'=")[^"]*(")', rb'\g<1>' + value + rb'\g<2>', element)
        if count != 1:
            raise SystemExit(f'no parameter {key.decode()} in the state')
    return document[:start] + element + document[end:]


def edited_stream(stream, values):
    # Preset stream: "VST3", version, 32-byte class id, offset of the chunk list; the list holds
    # "List", its count, then per chunk an id, an offset and a size.
    magic, version, class_id, list_offset = struct.unpack_from('<4si32sq', stream, 0)
    if magic != b'VST3' or stream[list_offset:list_offset + 4] != b'List':
        raise SystemExit('not a VST3 preset stream')
    count = struct.unpack_from('<i', stream, list_offset + 4)[0]
    chunks = [struct.unpack_from('<4sqq', stream, list_offset + 8 + 20 * i) for i in range(count)]
    body = bytearray()
    listed = []
    for chunk_id, offset, size in chunks:
        data = stream[offset:offset + size]
        if chunk_id == b'Comp' and data.startswith(MAGIC):
            length = struct.unpack_from('<I', data, 4)[0]
            document = with_values(data[8:8 + length], values)
            data = MAGIC + struct.pack('<I', len(document)) + document + data[8 + length:]
        listed.append((chunk_id, 48 + len(body), len(data)))
        body += data
    header = struct.pack('<4si32sq', magic, version, class_id, 48 + len(body))
    chunk_list = b'List' + struct.pack('<i', len(listed)) + b''.join(struct.pack('<4sqq', *entry) for entry in listed)
    return header + bytes(body) + chunk_list


def main():
    session, assignments = sys.argv[1], sys.argv[2:]
    values = {}
    for assignment in assignments:
        key, value = assignment.split('=', 1)
        values[key.encode()] = value.encode()
    text = open(session, encoding='utf-8').read()

    def replace(match):
        stream = base64.b64decode(match.group(1))
        return '<chunk>' + base64.b64encode(edited_stream(stream, values)).decode() + '</chunk>'

    text, count = re.subn(r'<chunk>([^<]*)</chunk>', replace, text)
    if count == 0:
        raise SystemExit('no plug-in state in ' + session)
    open(session, 'w', encoding='utf-8').write(text)


main()
