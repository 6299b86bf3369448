#!/usr/bin/env python3
"""Every file and folder that README.md and docs/*.md name must be in the tree.

What counts as a name of a path:
- a link's target (relative to the page that links, as a Markdown viewer resolves it);
- an inline code span of one word that holds a slash and either starts with a top-level entry of
  the tree (`source/...`, `scripts/...`), ends with a slash (a folder: `page/`), or ends in a file
  extension (`source/platform/presence.h`); shorthand such as `gl/` must be written out in full;
- in code blocks and in code spans of several words (commands), each word that starts with a
  top-level entry of the tree (`./scripts/test.sh`, `$EDITOR source/render/skybox.ps`).
A name with a wildcard (`source/render/*.vs`) must match something. Not paths of the tree, and so
left alone: addresses (http://...), absolute paths of the system (/proc/...), what builds and runs
write (build/..., dist/...), the archive's own paths (dat/..., data/...) and the folders beside the
tree (../shared/...).
Usage: doc_paths_test.py <repository root> [page.md...]; without pages, README.md and docs/*.md.
       doc_paths_test.py --expect-missing <path>... -- <repository root> <page.md>...
         passes when exactly those paths are missing (the check of the check, on a page of its own).
"""
import glob
import os
import re
import sys

IGNORED_PREFIXES = ("build/", "dist/", "dat/", "data/", "../")
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
EXTENSION = re.compile(r"\.[A-Za-z0-9]{1,8}$")


def top_level_entries(root):
    return {name for name in os.listdir(root) if name != ".git"}


def exists(root, path):
    target = os.path.join(root, path)
    if any(mark in path for mark in "*?["):
        return bool(glob.glob(target))
    return os.path.exists(target)


def clean(word):
    # Words of commands: a value after VAR=, quotes and the punctuation around a word in a sentence.
    word = word.split("=", 1)[1] if re.match(r"^[A-Z_]+=", word) else word
    word = word.strip("'\"()[]{}<>,;:")
    if word.startswith("./"):
        word = word[2:]
    return word.rstrip(".")


def ignored(word):
    return "://" in word or word.startswith("/") or word.startswith(IGNORED_PREFIXES) or word.startswith("$")


def command_paths(text, tops):
    for raw in text.split():
        word = clean(raw)
        if "/" in word and not ignored(word) and word.split("/", 1)[0] in tops:
            yield word


def span_paths(span, tops):
    words = span.split()
    if len(words) != 1:
        yield from command_paths(span, tops)
        return
    word = clean(words[0])
    if "/" not in word or ignored(word):
        return
    if word.split("/", 1)[0] in tops or word.endswith("/") or EXTENSION.search(word):
        yield word


def named_paths(page, text, tops, root):
    """(line number, path relative to the root) for every path the page names."""
    in_block = False
    page_folder = os.path.relpath(os.path.dirname(page), root)
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("```"):
            in_block = not in_block
            continue
        if in_block:
            for path in command_paths(line, tops):
                yield number, path
            continue
        for target in LINK.findall(line):
            target = target.split("#", 1)[0]
            if target and "://" not in target and not target.startswith("mailto:"):
                yield number, os.path.normpath(os.path.join(page_folder, target))
        for _, span in CODE_SPAN.findall(line):
            for path in span_paths(span, tops):
                yield number, path


def main(arguments):
    expected = None
    if arguments and arguments[0] == "--expect-missing":
        end = arguments.index("--")
        expected = arguments[1:end]
        arguments = arguments[end + 1:]
    root = os.path.abspath(arguments[0])
    pages = arguments[1:] or [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    tops = top_level_entries(root)
    missing = []
    checked = 0
    for page in pages:
        with open(page, encoding="utf-8") as file:
            text = file.read()
        for number, path in named_paths(page, text, tops, root):
            checked += 1
            if not exists(root, path):
                missing.append((f"{os.path.relpath(page, root)}:{number}", path))
    for where, path in missing:
        print(f"missing: {where}: {path}")
    print(f"{checked} paths named in {len(pages)} pages, {len(missing)} missing")
    if expected is not None:
        found = [path for _, path in missing]
        if found != expected:
            print(f"expected missing: {expected}")
            return 1
        return 0
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
