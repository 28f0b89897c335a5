#!/usr/bin/env bash
# The manual builds into one HTML page holding every heading of docs/manual.md, whose links inside the
# page all land, and whose pictures are embedded, present beside it, or one of the editor screenshots
# that are added separately.
#   scripts/check-manual.sh WORKDIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$1
rm -rf "$work" && mkdir -p "$work"
page="$work/manual.html"
"$root/scripts/build-manual.sh" "$page"

/usr/bin/python3 - "$root/docs/manual.md" "$page" <<'PY'
import html, os, re, sys
source, page = sys.argv[1], sys.argv[2]
text = open(source, encoding="utf-8").read()
built = open(page, encoding="utf-8").read()
screenshots = {"editor-advanced-71.png", "editor-compact-51.png", "editor-compact-71.png",
               "editor-settings.png", "menu.png"}
faults = []

shown = {html.unescape(re.sub(r"<[^>]+>", "", m)).strip()
         for m in re.findall(r"<h[1-3][^>]*>(.*?)</h[1-3]>", built, re.S)}
for level, title in re.findall(r"^(#{1,3}) (.+)$", text, re.M):
    plain = re.sub(r"[*`]", "", title).strip()
    if plain not in shown:
        faults.append(f"heading missing: {plain}")

ids = set(re.findall(r'\sid="([^"]+)"', built))
for target in re.findall(r'href="#([^"]*)"', built):
    if target not in ids:
        faults.append(f"link to a missing section: #{target}")

for src in re.findall(r'<img[^>]*\ssrc="([^"]+)"', built):
    if src.startswith("data:") or os.path.isfile(os.path.join(os.path.dirname(page), src)):
        continue
    if not (src.startswith("images/") and os.path.basename(src) in screenshots):
        faults.append(f"broken picture: {src}")

if "<style>" not in built or "@media print" not in built:
    faults.append("the page carries no style sheet")
print("\n".join(faults) or f"{len(shown)} headings, {len(ids)} sections")
sys.exit(1 if faults else 0)
PY
