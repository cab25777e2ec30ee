#!/usr/bin/env bash
# The web's one font: the desktop's CJK face (what fontconfig picks for Chinese) cut down with
# python3-fonttools to the characters the game can show (every text in its data, its catalogues
# and its sources, plus printable ASCII), so the page's download stays small.
# Debian's python3 (the one python3-fonttools installs into), whatever python3 is first on PATH.
# Usage: web/make-font.sh OUT.otf DIR...   (the folders whose texts count)
set -euo pipefail
out="$1"; shift
face="$(fc-match -f '%{file}\t%{index}' 'Noto Sans CJK SC:lang=zh-cn')"
file="${face%%$'\t'*}" index="${face##*$'\t'}"
[ -f "$file" ] || { echo "make-font: no CJK font installed (fonts-noto-cjk)" >&2; exit 1; }
chars="$out.chars"
/usr/bin/python3 - "$chars" "$@" <<'PY'
import os, sys
out, roots = sys.argv[1], sys.argv[2:]
seen = set(chr(c) for c in range(0x20, 0x7F))
seen.update("　、。，：；！？（）《》「」“”‘’…—·～×÷°")
exts = {".json", ".po", ".cpp", ".h", ".txt", ".toml", ".md"}
for root in roots:
    for d, _, files in os.walk(root):
        for f in files:
            if os.path.splitext(f)[1] not in exts:
                continue
            try:
                with open(os.path.join(d, f), encoding="utf-8") as fh:
                    seen.update(c for c in fh.read() if ord(c) >= 0x80 and c.isprintable())
            except (UnicodeDecodeError, OSError):
                pass
with open(out, "w", encoding="utf-8") as fh:
    fh.write("".join(sorted(seen)))
PY
/usr/bin/python3 -m fontTools.subset "$file" --font-number="$index" --text-file="$chars" --output-file="$out.tmp" \
  --name-IDs="*" --notdef-outline
mv "$out.tmp" "$out"
