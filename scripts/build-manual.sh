#!/usr/bin/env bash
# Builds the user manual (docs/manual.md) into one self-contained HTML page:
#   scripts/build-manual.sh OUT.html
# Pictures found in docs/images are embedded; a missing one keeps its relative reference, so the page
# still builds before the screenshots exist. Needs Debian's python3-markdown.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 OUT.html" >&2; exit 2; }

# Debian's interpreter, which python3-markdown installs into, even when another python3 comes first in PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" - "$root/docs/manual.md" "$1" <<'PY'
import base64, html, mimetypes, os, re, sys, tempfile
import markdown

source, target = sys.argv[1], sys.argv[2]
docs = os.path.dirname(source)
with open(source, encoding="utf-8") as f:
    text = f.read()

body = markdown.markdown(text, extensions=["tables", "toc", "sane_lists"], output_format="html5")

def embed(match):
    src = match.group(2)
    path = os.path.join(docs, src)
    if re.match(r"^[a-z]+:", src) or not os.path.isfile(path):
        return match.group(0)
    kind = mimetypes.guess_type(path)[0] or "application/octet-stream"
    with open(path, "rb") as f:
        data = base64.b64encode(f.read()).decode("ascii")
    return f'{match.group(1)}data:{kind};base64,{data}{match.group(3)}'

body = re.sub(r'(<img[^>]*\ssrc=")([^"]+)(")', embed, body)
title = re.search(r"<h1[^>]*>(.*?)</h1>", body)
title = re.sub(r"<[^>]+>", "", title.group(1)) if title else "Manual"

css = """
:root { --ink: #1d2126; --muted: #5b6470; --rule: #d8dde3; --accent: #0a7fb0; --tint: #f3f6f8; }
* { box-sizing: border-box; }
body { margin: 0; color: var(--ink); background: #fff;
       font: 16px/1.55 "DejaVu Sans", "Helvetica Neue", Arial, sans-serif; }
main { max-width: 52rem; margin: 0 auto; padding: 2rem 1.5rem 4rem; }
h1 { font-size: 2rem; margin: 0 0 .25rem; }
h1 + p { color: var(--muted); margin-top: 0; }
h2 { font-size: 1.45rem; margin: 2.5rem 0 .75rem; padding-top: .5rem; border-top: 2px solid var(--rule); }
h3 { font-size: 1.15rem; margin: 1.75rem 0 .5rem; }
a { color: var(--accent); text-decoration: none; }
a:hover { text-decoration: underline; }
code { font: .9em "DejaVu Sans Mono", Menlo, monospace; background: var(--tint); padding: .05em .3em; border-radius: 3px; }
pre { background: var(--tint); padding: .75rem 1rem; border-radius: 4px; overflow-x: auto; }
pre code { background: none; padding: 0; }
table { border-collapse: collapse; width: 100%; margin: 1rem 0; font-size: .92rem; }
th, td { border: 1px solid var(--rule); padding: .4rem .55rem; text-align: left; vertical-align: top; }
th { background: var(--tint); }
img { display: block; max-width: 100%; height: auto; margin: 1rem auto; border: 1px solid var(--rule); }
@media print {
  body { font-size: 10.5pt; }
  main { max-width: none; padding: 0; }
  a { color: inherit; }
  h2 { break-before: page; border-top: none; }
  h2, h3 { break-after: avoid; }
  table, img, pre { break-inside: avoid; }
}
"""

page = f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{html.escape(title)}</title>
<style>{css}</style>
</head>
<body>
<main>
{body}
</main>
</body>
</html>
"""

# Written beside the target and renamed, so a reader never sees half a page.
folder = os.path.dirname(os.path.abspath(target))
os.makedirs(folder, exist_ok=True)
fd, temporary = tempfile.mkstemp(dir=folder, prefix=".manual-", suffix=".html")
try:
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write(page)
    os.chmod(temporary, 0o644)
    os.replace(temporary, target)
except BaseException:
    os.unlink(temporary)
    raise
PY
