"""Reading a motion file (.nbm) lazily: the file is memory-mapped and indexed by frame once,
and a frame's channels are decoded only when asked for, so a file of any size costs the
memory of the frames in use.

The file is big-endian IFF: FORM "NBM2", a HEAD chunk with the particle count, then per
recorded frame a FORM "FRAM" holding, for the channels recorded in that frame, POSN (three
floats per particle), FLAG (one byte: born), COLR (the colour word 0xAABBGGRR, so its bytes
are alpha, blue, green, red), PSIZ (a float) and PLNK (a signed index of the linked particle,
-1 for none). This module needs nothing of Blender.
"""

import mmap
import os
import struct
import sys
from array import array

_UNKNOWN_SIZE = 0xFFFFFFFF
# Bytes per particle of each channel the reader knows; other chunks in a frame are skipped.
CHANNEL_BYTES = {b"POSN": 12, b"FLAG": 1, b"COLR": 4, b"PSIZ": 4, b"PLNK": 4}
_LITTLE = sys.byteorder == "little"


class MotionFileError(Exception):
    """A motion file that cannot be read: missing, not a motion file, damaged or incomplete.
    The message names the file and what is wrong."""


def _swapped(data, typecode):
    values = array(typecode)
    values.frombytes(data)
    if _LITTLE:
        values.byteswap()
    return values


class MotionFile:
    """One motion file, open and indexed. `count` particles, `frame_count` frames; `channels`
    is the set of channel identifiers that some frame records."""

    def __init__(self, path):
        self.path = path
        try:
            self._file = open(path, "rb")
        except OSError as e:
            raise MotionFileError("cannot open the motion file '%s': %s" % (path, e.strerror or e)) from None
        try:
            stat = os.fstat(self._file.fileno())
            self.stamp = (stat.st_size, stat.st_mtime_ns)
            size = stat.st_size
            if size < 26:
                self._fail("it is %d bytes long, shorter than a motion file's header" % size)
            self._map = mmap.mmap(self._file.fileno(), 0, access=mmap.ACCESS_READ)
            self._index(size)
        except BaseException:
            self.close()
            raise

    def _fail(self, what):
        raise MotionFileError("the motion file '%s' is damaged: %s" % (self.path, what))

    def _index(self, size):
        m = self._map
        form_id, form_size, form_type = struct.unpack_from(">4sI4s", m, 0)
        if form_id != b"FORM" or form_type != b"NBM2":
            raise MotionFileError("'%s' is not a motion file (it does not begin with FORM NBM2)" % self.path)
        if form_size == _UNKNOWN_SIZE:
            raise MotionFileError("the motion file '%s' is incomplete: its recording did not end normally "
                                  "(bake it again)" % self.path)
        if form_size < 4 or form_size > size - 8:
            self._fail("its FORM size %d runs past the end of the file (%d bytes)" % (form_size, size))
        if 8 + form_size + (form_size & 1) < size:
            raise MotionFileError("the motion file '%s' is incomplete: its FORM size covers %d of the %d bytes "
                                  "after it, so its recording did not end normally (bake it again)"
                                  % (self.path, form_size, size - 8))
        end = 8 + form_size
        head_id, head_size = struct.unpack_from(">4sI", m, 12)
        if head_id != b"HEAD" or head_size < 4 or 20 + head_size > end:
            self._fail("it has no HEAD chunk with the particle count")
        self.count = struct.unpack_from(">I", m, 20)[0]
        at = 20 + head_size + (head_size & 1)
        # Per frame: the channel identifier -> offset of its data.
        self._frames = []
        self.channels = set()
        expected = {cid: per * self.count for cid, per in CHANNEL_BYTES.items()}
        while at + 8 <= end:
            cid, csize = struct.unpack_from(">4sI", m, at)
            data = at + 8
            if csize > end - data:
                self._fail("chunk %r at byte %d runs past the end of the file" % (cid, at))
            after = data + csize + (csize & 1)
            if cid == b"FORM" and csize >= 4 and m[data:data + 4] == b"FRAM":
                frame = {}
                sub = data + 4
                frame_end = data + csize
                while sub + 8 <= frame_end:
                    sid, ssize = struct.unpack_from(">4sI", m, sub)
                    if ssize > frame_end - sub - 8:
                        self._fail("frame %d: chunk %r runs past the end of its frame" % (len(self._frames), sid))
                    if sid in expected:
                        if ssize != expected[sid]:
                            self._fail("frame %d: %s holds %d bytes for %d particles"
                                       % (len(self._frames), sid.decode("latin-1"), ssize, self.count))
                        frame[sid] = sub + 8
                        self.channels.add(sid)
                    sub += 8 + ssize + (ssize & 1)
                if sub != frame_end and sub != frame_end + (csize & 1):
                    self._fail("frame %d ends inside a chunk header" % len(self._frames))
                self._frames.append(frame)
            at = after
        if at < end and end - at < 8:
            self._fail("the file ends inside a chunk header")
        if not self._frames:
            raise MotionFileError("the motion file '%s' records no frames" % self.path)
        # Without positions the particle count is checked by nothing and nothing can be shown.
        if b"POSN" not in self.channels:
            raise MotionFileError("the motion file '%s' records no positions" % self.path)

    @property
    def frame_count(self):
        return len(self._frames)

    def close(self):
        if getattr(self, "_map", None) is not None:
            self._map.close()
            self._map = None
        if getattr(self, "_file", None) is not None:
            self._file.close()
            self._file = None

    def _chunk(self, frame, cid):
        at = self._frames[frame].get(cid)
        if at is None:
            return None
        return self._map[at:at + CHANNEL_BYTES[cid] * self.count]

    def has(self, frame, cid):
        return cid in self._frames[frame]

    # ---- one frame's channels, as the file holds them (host axes, 0xAABBGGRR words) ----

    def positions(self, frame):
        """x, y, z per particle in the host's axes; zeros when the frame records none."""
        data = self._chunk(frame, b"POSN")
        if data is None:
            return array("f", bytes(12 * self.count))
        return _swapped(data, "f")

    def flags(self, frame):
        """One byte per particle: 1 when born (alive or dying); all 1 when the frame records
        no flags, so that every particle shows."""
        data = self._chunk(frame, b"FLAG")
        return bytes(data) if data is not None else b"\x01" * self.count

    def colour_bytes(self, frame):
        """Four bytes per particle, alpha, blue, green, red; the reset colour 0xFF000000 when
        the frame records no colours."""
        data = self._chunk(frame, b"COLR")
        return bytes(data) if data is not None else b"\xff\x00\x00\x00" * self.count

    def sizes(self, frame):
        """One float per particle; the record's default 1.0 when the frame records none."""
        data = self._chunk(frame, b"PSIZ")
        return _swapped(data, "f") if data is not None else array("f", [1.0]) * self.count

    def links(self, frame):
        """The linked particle's index per particle, -1 for none (and when not recorded)."""
        data = self._chunk(frame, b"PLNK")
        return _swapped(data, "i") if data is not None else array("i", [-1]) * self.count


# Open files, by absolute path, reopened when the file on the disk changes.
_open = {}


def open_cached(path):
    path = os.path.abspath(path)
    cached = _open.get(path)
    if cached is not None:
        try:
            stat = os.stat(path)
            if (stat.st_size, stat.st_mtime_ns) == cached.stamp:
                return cached
        except OSError:
            pass
        cached.close()
        del _open[path]
    motion = MotionFile(path)
    _open[path] = motion
    return motion


def close_all():
    for motion in _open.values():
        motion.close()
    _open.clear()
