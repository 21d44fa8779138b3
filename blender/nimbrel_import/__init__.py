"""Imports a Nimbrel Create bake into Blender: a bake's scene (.lws) with every particle group
it loads, or one motion file (.nbm). Each group becomes a mesh object with a point per
particle whose points follow the motion file as the frame changes (read lazily), with the
colour, size, flag, link and velocity as point attributes and a Geometry Nodes modifier that
renders the living particles as coloured points."""

bl_info = {
    "name": "Nimbrel bake import",
    "description": "Import a Nimbrel Create bake: its scene (.lws) or a motion file (.nbm)",
    "author": "Nimbrel Create",
    "version": (1, 0, 0),
    "blender": (3, 4, 0),
    "location": "File > Import > Nimbrel bake (.lws, .nbm)",
    "category": "Import-Export",
}

import os

import bpy
from bpy.props import FloatProperty, StringProperty
from bpy_extras.io_utils import ImportHelper

from . import build, motion, scene as scene_file


def _set_frame_rate(scene, rate):
    fps = max(1, round(rate))
    scene.render.fps = fps
    scene.render.fps_base = fps / rate


def import_bake(context, filepath, content_folder="", frame_rate=0.0, width=0.04):
    """Imports the scene or motion file at `filepath` into the current scene. Returns the new
    objects; raises SceneFileError or MotionFileError with nothing left behind."""
    # Everything is read and checked before anything is made.
    is_scene = os.path.splitext(filepath)[1].lower() != ".nbm"
    if is_scene:
        parsed = scene_file.read_scene(filepath)
        if not parsed.groups:
            raise scene_file.SceneFileError("the scene '%s' loads no particle group" % filepath)
        scene_file.locate(parsed, filepath, content_folder or None)
        groups = [(g.name, g.path, g.first if g.first is not None else 0, g.last) for g in parsed.groups]
        rate = frame_rate or parsed.frames_per_second or scene_file.DEFAULT_FRAMES_PER_SECOND
    else:
        name = os.path.splitext(os.path.basename(filepath))[0]
        groups = [(name, os.path.abspath(filepath), 0, None)]
        rate = frame_rate or None
    opened = [motion.open_cached(path) for _, path, _, _ in groups]

    scene = context.scene
    made = []
    before = (scene.render.fps, scene.render.fps_base, scene.frame_start, scene.frame_end)
    try:
        if rate:
            _set_frame_rate(scene, rate)
        for (name, path, first, _), mf in zip(groups, opened):
            made.append(build.create_group_object(name, path, first, mf, width, context.collection))
        firsts = [first for _, _, first, _ in groups]
        lasts = [last if last is not None else first + mf.frame_count - 1
                 for (_, _, first, last), mf in zip(groups, opened)]
        scene.frame_start = min(firsts)
        scene.frame_end = max(max(lasts), min(firsts))
        for obj in made:
            build.update_object(obj, scene)
    except BaseException:
        build.remove_objects(made)
        scene.render.fps, scene.render.fps_base, scene.frame_start, scene.frame_end = before
        raise
    build.register_handlers()
    return made


class ImportNimbrelBake(bpy.types.Operator, ImportHelper):
    """Import a Nimbrel bake: every particle group of its scene, or one motion file"""

    bl_idname = "import_scene.nimbrel"
    bl_label = "Import Nimbrel Bake"
    bl_options = {"REGISTER", "UNDO", "PRESET"}

    filename_ext = ".lws"
    filter_glob: StringProperty(default="*.lws;*.nbm", options={"HIDDEN"})
    content_folder: StringProperty(
        name="Content Folder",
        description="The folder the scene's relative paths start from; empty: the nearest folder at or above "
                    "the scene's in which its motion files exist",
        subtype="DIR_PATH", default="")
    frame_rate: FloatProperty(
        name="Frame Rate",
        description="Frames per second of the bake; 0: the scene's (30 when it names none), and the Blender "
                    "scene's own for a motion file",
        min=0.0, max=1000.0, default=0.0)
    width: FloatProperty(
        name="Point Width",
        description="Diameter in metres of a rendered particle of size 1",
        min=0.0, default=0.04, unit="LENGTH")

    def execute(self, context):
        try:
            made = import_bake(context, self.filepath, bpy.path.abspath(self.content_folder),
                               self.frame_rate, self.width)
        except (scene_file.SceneFileError, motion.MotionFileError) as e:
            self.report({"ERROR"}, str(e))
            return {"CANCELLED"}
        for obj in context.view_layer.objects.selected:
            obj.select_set(False)
        for obj in made:
            obj.select_set(True)
        if made:
            context.view_layer.objects.active = made[0]
        self.report({"INFO"}, "Imported %d particle group%s" % (len(made), "" if len(made) == 1 else "s"))
        return {"FINISHED"}


def menu_import(self, context):
    self.layout.operator(ImportNimbrelBake.bl_idname, text="Nimbrel bake (.lws, .nbm)")


def register():
    bpy.utils.register_class(ImportNimbrelBake)
    bpy.types.TOPBAR_MT_file_import.append(menu_import)
    build.register_handlers()


def unregister():
    build.unregister_handlers()
    bpy.types.TOPBAR_MT_file_import.remove(menu_import)
    bpy.utils.unregister_class(ImportNimbrelBake)
