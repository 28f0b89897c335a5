#!/usr/bin/env python3
"""Puts a set of mono WAV files, already copied into the session's audiofiles folder, on the first
track's playlist as one 8-channel whole-file region at the session start, without fades, and makes
the session range span it.
usage: place-audio.py SESSION.ardour RATE FRAMES FILE..."""
import sys
import xml.etree.ElementTree as ET

SUPERCLOCK_PER_SECOND = 282240000  # Ardour 7's time base


def main():
    session_file, rate, frames, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
    if SUPERCLOCK_PER_SECOND % rate:
        sys.exit(f"rate {rate} is not a whole number of superclock ticks")
    length = frames * (SUPERCLOCK_PER_SECOND // rate)
    tree = ET.parse(session_file)
    root = tree.getroot()

    next_id = 900000
    sources = root.find("Sources")
    source_ids = []
    for name in files:
        source_ids.append(str(next_id))
        ET.SubElement(sources, "Source", {
            "name": name, "type": "audio", "flags": "", "id": str(next_id), "natural-position": "a0",
            "captured-for": "", "channel": "0", "origin": "", "gain": "1"})
        next_id += 1

    def region(name, whole_file, region_id):
        attributes = {
            "name": name, "muted": "0", "opaque": "1", "locked": "0", "video-locked": "0", "automatic": "0",
            "whole-file": whole_file, "import": "1", "external": "0", "sync-marked": "0", "left-of-split": "0",
            "right-of-split": "0", "hidden": "0", "position-locked": "0", "valid-transients": "0", "start": "a0",
            "length": f"a{length}@a0", "sync-position": "a0", "ancestral-start": "a0", "ancestral-length": "a0@a0",
            "stretch": "1", "shift": "1", "layering-index": "0", "tags": "", "contents": "0",
            "envelope-active": "0", "default-fade-in": "0", "default-fade-out": "0", "fade-in-active": "0",
            "fade-out-active": "0", "scale-amplitude": "1", "id": str(region_id), "type": "audio",
            "first-edit": "nothing", "channels": str(len(files))}
        for channel, source_id in enumerate(source_ids):
            attributes[f"source-{channel}"] = source_id
            attributes[f"master-source-{channel}"] = source_id
        return ET.Element("Region", attributes)

    root.find("Regions").append(region("input", "1", next_id))
    playlist = root.find("Playlists").find("Playlist")
    playlist.append(region("input.1", "0", next_id + 1))

    for location in root.find("Locations").findall("Location"):
        if "IsSessionRange" in location.get("flags", ""):
            location.set("start", "a0")
            location.set("end", f"a{length}")
            break
    else:
        ET.SubElement(root.find("Locations"), "Location", {
            "id": str(next_id + 2), "name": "session", "start": "a0", "end": f"a{length}",
            "flags": "IsSessionRange", "locked": "0", "timestamp": "0", "cue": "0"})

    tree.write(session_file, encoding="UTF-8", xml_declaration=True)


if __name__ == "__main__":
    main()
