"""Renders one frame of a bake with Cycles through the add-on, framing the living particles:

    blender -b --factory-startup --python blender/tools/render_bake.py -- \
        SCENE.lws FRAME OUT.png [WIDTHxHEIGHT] [SAMPLES] [POINT_WIDTH]

The add-on is taken from this source tree. The camera looks along the host's forward axis
(Blender's +y) at the middle of the particles, from far enough back to hold them all, over a
dark background; the view transform is Standard, so the colours are the ones the editor
picked. docs/blender.md shows a picture made this way."""

import os
import sys

import bpy
from mathutils import Vector

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import nimbrel_import  # noqa: E402

args = sys.argv[sys.argv.index("--") + 1:]
scene_path, frame, out = args[0], int(args[1]), os.path.abspath(args[2])
width, height = (int(v) for v in (args[3] if len(args) > 3 else "480x270").split("x"))
samples = int(args[4]) if len(args) > 4 else 16
point_width = float(args[5]) if len(args) > 5 else 0.04

nimbrel_import.register()
for obj in list(bpy.data.objects):
    bpy.data.objects.remove(obj, do_unlink=True)
assert bpy.ops.import_scene.nimbrel(filepath=scene_path, width=point_width) == {"FINISHED"}
scene = bpy.context.scene
scene.frame_set(frame)

points = []
for obj in scene.objects:
    alive = obj.data.attributes["alive"].data if "alive" in obj.data.attributes else None
    points += [obj.matrix_world @ v.co for i, v in enumerate(obj.data.vertices) if alive is None or alive[i].value]
low = Vector(tuple(min(p[i] for p in points) for i in range(3)))
high = Vector(tuple(max(p[i] for p in points) for i in range(3)))
middle = (low + high) / 2
span = max(high.x - low.x, (high.z - low.z) * width / height, 0.5)

camera = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
scene.collection.objects.link(camera)
camera.data.lens = 50.0
distance = span * camera.data.lens / camera.data.sensor_width * 1.2
camera.location = (middle.x, low.y - distance, middle.z)
camera.rotation_euler = (1.5707963, 0.0, 0.0)
scene.camera = camera

world = scene.world or bpy.data.worlds.new("World")
scene.world = world
world.use_nodes = True
world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.008, 0.008, 0.02, 1.0)
scene.view_settings.view_transform = "Standard"
scene.render.engine = "CYCLES"
scene.cycles.samples = samples
scene.cycles.use_denoising = False
scene.render.resolution_x, scene.render.resolution_y = width, height
scene.render.resolution_percentage = 100
scene.render.filepath = out
bpy.ops.render.render(write_still=True)
print("rendered", out)
