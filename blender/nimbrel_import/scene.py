"""Reading a bake's scene (.lws): the particle groups it loads and where their motion files
are. A group is attached as the displacement plug-in "Nimbrel" of each of its objects, with
its MotionDataFile and its FirstFrame and LastFrame; a group split into several objects names
the same motion file in each, and counts once. Paths are absolute or relative to the content
folder, with '/' or '\\' between their parts. This module needs nothing of Blender.
"""

import os
import re

# The host's frame rate when a scene names none.
DEFAULT_FRAMES_PER_SECOND = 30.0


class SceneFileError(Exception):
    """A scene that cannot be read or names files that cannot be found."""


class Group:
    """One particle group of a scene: its motion file as the scene names it, its first and
    last frame (None when the scene gives none) and the objects that load it."""

    def __init__(self, motion, first, last):
        self.motion = motion
        self.first = first
        self.last = last
        self.objects = []
        self.path = None  # the motion file found on the disk

    @property
    def name(self):
        return os.path.splitext(os.path.basename(self.motion.replace("\\", "/")))[0]


class Scene:
    def __init__(self):
        self.groups = []
        self.frames_per_second = None
        self.first_frame = None
        self.last_frame = None
        self.content = None


def _number(text, line_number, path, kind=int):
    try:
        return kind(text)
    except ValueError:
        raise SceneFileError("%s:%d: '%s' is not a number" % (path, line_number, text)) from None


def read_scene(path):
    """The groups of the scene file `path` in the order it loads them, each once."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        raise SceneFileError("cannot open the scene file '%s': %s" % (path, e.strerror or e)) from None
    text = raw.decode("latin-1")
    lines = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    if not lines or lines[0].strip() != "LWSC":
        raise SceneFileError("'%s' is not a scene file (it does not begin with LWSC)" % path)
    scene = Scene()
    by_motion = {}
    current_object = None
    plugin = None  # the open plug-in block: None, "other", or the Nimbrel block's values
    for number, line in enumerate(lines[1:], start=2):
        words = line.strip().split(None, 1)
        if not words:
            continue
        key, rest = words[0], (words[1].strip() if len(words) > 1 else "")
        if plugin is not None:
            if key == "EndPlugin":
                if plugin != "other":
                    if plugin["motion"] is None:
                        raise SceneFileError("%s:%d: the Nimbrel plug-in names no MotionDataFile" % (path, number))
                    key_motion = plugin["motion"].replace("\\", "/")
                    group = by_motion.get(key_motion)
                    if group is None:
                        group = Group(plugin["motion"], plugin["first"], plugin["last"])
                        by_motion[key_motion] = group
                        scene.groups.append(group)
                    if current_object is not None:
                        group.objects.append(current_object)
                plugin = None
            elif plugin != "other":
                if key == "MotionDataFile":
                    match = re.fullmatch(r'"(.*)"', rest)
                    plugin["motion"] = match.group(1) if match else rest
                elif key == "FirstFrame":
                    plugin["first"] = _number(rest, number, path)
                elif key == "LastFrame":
                    plugin["last"] = _number(rest, number, path)
            continue
        if key == "LoadObject":
            current_object = rest
        elif key == "LoadObjectLayer":
            parts = rest.split(None, 1)
            current_object = parts[1] if len(parts) > 1 else rest
        elif key == "Plugin":
            parts = rest.split()
            if len(parts) >= 3 and parts[2] == "Nimbrel" and parts[0] == "DisplacementHandler":
                plugin = {"motion": None, "first": None, "last": None}
            else:
                plugin = "other"
        elif key == "FramesPerSecond":
            rate = _number(rest, number, path, float)
            if not rate > 0:
                raise SceneFileError("%s:%d: the frame rate must be above 0" % (path, number))
            scene.frames_per_second = rate
        elif key == "FirstFrame":
            scene.first_frame = _number(rest, number, path)
        elif key == "LastFrame":
            scene.last_frame = _number(rest, number, path)
    if plugin is not None:
        raise SceneFileError("%s: the scene ends inside a plug-in block (no EndPlugin)" % path)
    return scene


def _is_absolute(name):
    return name.startswith("/") or re.match(r"^[A-Za-z]:/", name) is not None


def resolve(name, content):
    """The file a scene's path names: absolute, or relative to the content folder."""
    name = name.replace("\\", "/")
    if _is_absolute(name):
        return os.path.normpath(name)
    return os.path.normpath(os.path.join(content, name))


def find_content_folder(scene_path, groups):
    """The nearest folder at or above the scene file's in which every group's motion file
    exists; None when there is none."""
    folder = os.path.dirname(os.path.abspath(scene_path))
    while True:
        if all(os.path.isfile(resolve(g.motion, folder)) for g in groups):
            return folder
        parent = os.path.dirname(folder)
        if parent == folder:
            return None
        folder = parent


def locate(scene, scene_path, content=None):
    """Finds every group's motion file, in `content` when given, else in the folder that
    find_content_folder finds. Raises SceneFileError naming the first missing file."""
    if content:
        folder = os.path.abspath(content)
        if not os.path.isdir(folder):
            raise SceneFileError("the content folder '%s' does not exist" % content)
    else:
        folder = find_content_folder(scene_path, scene.groups) if scene.groups else os.path.dirname(
            os.path.abspath(scene_path))
        if folder is None:
            missing = [g.motion for g in scene.groups
                       if not os.path.isfile(resolve(g.motion, os.path.dirname(os.path.abspath(scene_path))))]
            raise SceneFileError("the motion file '%s' that the scene names is in no folder at or above the "
                                 "scene's; give the content folder" % missing[0])
    for g in scene.groups:
        g.path = resolve(g.motion, folder)
        if not os.path.isfile(g.path):
            raise SceneFileError("the motion file '%s' that the scene names does not exist (looked for '%s')"
                                 % (g.motion, g.path))
    scene.content = folder
    return scene
