"""Where the content scripts put what they make: written into content/, or, when checking,
only compared with what is there, so a stale checked-in file shows up."""

import pathlib

checking = False
stale = []


def emit(path, text):
    path = pathlib.Path(path)
    if checking:
        if not path.exists() or path.read_text() != text:
            stale.append(path)
        return
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
