"""The Blender side of an import: one mesh object per particle group with a vertex per
particle, its point attributes, the Geometry Nodes set-up that makes the living particles
render as points, and the frame handler that moves the points from the motion file.

Axes: the host is left-handed with y up; its (x, y, z) is Blender's (x, z, y).
Colours: `Col` holds red, green and blue converted from the file's sRGB bytes to Blender's
linear values (so a render shows the bytes the editor picked), and the file's fourth byte
divided by 255 as alpha, unchanged in meaning: the editor's fourth channel is not an opacity
(the preview ignores it), so the material does not use it either.
"""

import math
import operator
from array import array
from itertools import repeat

import bpy

from . import motion as motion_file

MOTION_KEY = "nimbrel_motion"
FIRST_FRAME_KEY = "nimbrel_first_frame"
NODE_GROUP_NAME = "Nimbrel Particles"
MATERIAL_NAME = "Nimbrel Particle"
MODIFIER_NAME = "Nimbrel Particles"


def _srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


_LINEAR = [_srgb_to_linear(i / 255.0) for i in range(256)]
_UNIT = [i / 255.0 for i in range(256)]


def colours_rgba(abgr):
    """Blender's linear RGBA floats from the file's alpha, blue, green, red bytes."""
    rgba = bytearray(len(abgr))
    rgba[0::4] = abgr[3::4]
    rgba[1::4] = abgr[2::4]
    rgba[2::4] = abgr[1::4]
    out = array("f", map(_LINEAR.__getitem__, rgba))
    out[3::4] = array("f", map(_UNIT.__getitem__, abgr[0::4]))
    return out


def to_blender_axes(xyz):
    out = array("f", xyz)
    out[1::3] = xyz[2::3]
    out[2::3] = xyz[1::3]
    return out


class FrameState:
    """What the points show at one instant: positions and velocities in Blender's axes."""

    def __init__(self, mf, index, fps, frac):
        self.index = index
        positions = to_blender_axes(mf.positions(index))
        flags = mf.flags(index)
        n = mf.count
        if index + 1 < mf.frame_count:
            # From this frame to the next, for particles born in both; still otherwise.
            nxt = to_blender_axes(mf.positions(index + 1))
            both = (int.from_bytes(flags, "big") & int.from_bytes(mf.flags(index + 1), "big")).to_bytes(n, "big")
            scale = bytearray(3 * n)
            scale[0::3] = both
            scale[1::3] = both
            scale[2::3] = both
            per_second = [0.0, float(fps)]
            factor = array("f", map(per_second.__getitem__, scale))
            self.velocity = array("f", map(operator.mul, map(operator.sub, nxt, positions), factor))
        else:
            self.velocity = array("f", bytes(12 * n))
        if frac > 0.0:
            step = frac / fps
            positions = array("f", map(operator.add, positions, map(operator.mul, self.velocity, repeat(step))))
        self.positions = positions
        self.flags = flags


def _frame_rate(scene):
    return scene.render.fps / scene.render.fps_base


def update_object(obj, scene):
    """Moves the object's points to the scene's current frame (and subframe) and fills its
    attributes. Raises MotionFileError when the motion file cannot be read."""
    mesh = obj.data
    # The path may have been made relative to the .blend file ("//...").
    mf = motion_file.open_cached(bpy.path.abspath(obj[MOTION_KEY]))
    n = mf.count
    if len(mesh.vertices) != n:
        mesh.clear_geometry()
        mesh.vertices.add(n)
        ensure_attributes(mesh, mf)
    t = scene.frame_current + scene.frame_subframe - obj.get(FIRST_FRAME_KEY, 0)
    index = math.floor(t)
    frac = t - index
    if index < 0:
        index, frac = 0, 0.0
    elif index >= mf.frame_count - 1:
        index, frac = mf.frame_count - 1, 0.0
    state = FrameState(mf, index, _frame_rate(scene), frac)
    if n:
        mesh.vertices.foreach_set("co", state.positions)
        attributes = mesh.attributes
        if "alive" in attributes:
            attributes["alive"].data.foreach_set("value", [b != 0 for b in state.flags])
        if "Col" in attributes:
            attributes["Col"].data.foreach_set("color", colours_rgba(mf.colour_bytes(index)))
        if "size" in attributes:
            attributes["size"].data.foreach_set("value", mf.sizes(index))
        if "link" in attributes:
            attributes["link"].data.foreach_set("value", mf.links(index))
        if "velocity" in attributes:
            attributes["velocity"].data.foreach_set("vector", state.velocity)
    mesh.update()


def ensure_attributes(mesh, mf):
    """The point attributes of the channels the file records, and the velocity. `alive` is
    always there (all true without recorded flags): the modifier shows what it selects."""
    wanted = [("alive", "BOOLEAN", None), ("Col", "FLOAT_COLOR", b"COLR"), ("size", "FLOAT", b"PSIZ"),
              ("link", "INT", b"PLNK"), ("velocity", "FLOAT_VECTOR", None)]
    for name, kind, channel in wanted:
        if channel is not None and channel not in mf.channels:
            continue
        if name not in mesh.attributes:
            mesh.attributes.new(name, kind, "POINT")


# ---- the Geometry Nodes set-up and the material ----

def _new_socket(tree, name, in_out, socket_type):
    """A group input or output, for both of Blender's interface APIs."""
    if hasattr(tree, "interface"):
        return tree.interface.new_socket(name, in_out=in_out, socket_type=socket_type)
    sockets = tree.inputs if in_out == "INPUT" else tree.outputs
    return sockets.new(socket_type, name)


def _group_inputs(tree):
    if hasattr(tree, "interface"):
        return [item for item in tree.interface.items_tree
                if getattr(item, "item_type", "SOCKET") == "SOCKET" and item.in_out == "INPUT"]
    return list(tree.inputs)


def _named_attribute(nodes, name, data_type, socket_type):
    node = nodes.new("GeometryNodeInputNamedAttribute")
    node.data_type = data_type
    node.inputs["Name"].default_value = name
    outputs = [o for o in node.outputs if o.name == "Attribute"]
    if len(outputs) == 1:
        return node, outputs[0]
    return node, next(o for o in outputs if o.type == socket_type)


def particle_material():
    """The material of the points: their colour attribute, emitted as it is, so the render
    shows the colours as the preview draws them."""
    material = bpy.data.materials.get(MATERIAL_NAME)
    if material is not None:
        return material
    material = bpy.data.materials.new(MATERIAL_NAME)
    material.use_nodes = True
    nodes = material.node_tree.nodes
    links = material.node_tree.links
    nodes.clear()
    attribute = nodes.new("ShaderNodeAttribute")
    attribute.attribute_name = "Col"
    emission = nodes.new("ShaderNodeEmission")
    emission.inputs["Strength"].default_value = 1.0
    output = nodes.new("ShaderNodeOutputMaterial")
    links.new(attribute.outputs["Color"], emission.inputs["Color"])
    links.new(emission.outputs["Emission"], output.inputs["Surface"])
    attribute.location, emission.location, output.location = (-400, 0), (-150, 0), (100, 0)
    return material


def particle_node_group():
    """Living particles (alive) become points of radius Width / 2, times the size when
    Width From Size is on, with the material."""
    tree = bpy.data.node_groups.get(NODE_GROUP_NAME)
    if tree is not None and tree.bl_idname == "GeometryNodeTree":
        return tree
    tree = bpy.data.node_groups.new(NODE_GROUP_NAME, "GeometryNodeTree")
    _new_socket(tree, "Geometry", "INPUT", "NodeSocketGeometry")
    width = _new_socket(tree, "Width", "INPUT", "NodeSocketFloat")
    width.default_value = 0.04
    width.min_value = 0.0
    _new_socket(tree, "Width From Size", "INPUT", "NodeSocketBool")
    _new_socket(tree, "Material", "INPUT", "NodeSocketMaterial")
    _new_socket(tree, "Geometry", "OUTPUT", "NodeSocketGeometry")
    nodes, links = tree.nodes, tree.links
    group_in = nodes.new("NodeGroupInput")
    group_out = nodes.new("NodeGroupOutput")
    _, alive = _named_attribute(nodes, "alive", "BOOLEAN", "BOOLEAN")
    _, size = _named_attribute(nodes, "size", "FLOAT", "VALUE")

    def math_node(operation, a, b):
        node = nodes.new("ShaderNodeMath")
        node.operation = operation
        for socket, value in ((node.inputs[0], a), (node.inputs[1], b)):
            if isinstance(value, float):
                socket.default_value = value
            else:
                links.new(value, socket)
        return node.outputs[0]

    # factor = 1 + use * (size - 1): the size when on, 1 when off (or when none is recorded).
    factor = math_node("ADD", math_node("MULTIPLY", group_in.outputs["Width From Size"],
                                        math_node("SUBTRACT", size, 1.0)), 1.0)
    radius = math_node("MULTIPLY", math_node("MULTIPLY", group_in.outputs["Width"], 0.5), factor)
    to_points = nodes.new("GeometryNodeMeshToPoints")
    links.new(group_in.outputs["Geometry"], to_points.inputs["Mesh"])
    links.new(alive, to_points.inputs["Selection"])
    links.new(radius, to_points.inputs["Radius"])
    set_material = nodes.new("GeometryNodeSetMaterial")
    links.new(to_points.outputs["Points"], set_material.inputs["Geometry"])
    links.new(group_in.outputs["Material"], set_material.inputs["Material"])
    links.new(set_material.outputs["Geometry"], group_out.inputs["Geometry"])
    group_in.location, to_points.location, set_material.location, group_out.location = (
        (-700, 0), (-150, 100), (100, 100), (350, 100))
    return tree


def _set_modifier_input(modifier, tree, name, value):
    for socket in _group_inputs(tree):
        if socket.name == name:
            modifier[socket.identifier] = value
            return


def create_group_object(name, motion_path, first_frame, mf, width, collection):
    """The object of one group, linked into `collection`, its points at the current frame."""
    mesh = bpy.data.meshes.new(name)
    mesh.vertices.add(mf.count)
    obj = bpy.data.objects.new(name, mesh)
    obj[MOTION_KEY] = motion_path
    obj[FIRST_FRAME_KEY] = first_frame
    ensure_attributes(mesh, mf)
    tree = particle_node_group()
    material = particle_material()
    mesh.materials.append(material)
    modifier = obj.modifiers.new(MODIFIER_NAME, "NODES")
    modifier.node_group = tree
    _set_modifier_input(modifier, tree, "Width", float(width))
    _set_modifier_input(modifier, tree, "Width From Size", b"PSIZ" in mf.channels)
    _set_modifier_input(modifier, tree, "Material", material)
    collection.objects.link(obj)
    return obj


def remove_objects(objects):
    """Removes what an import made (objects and their meshes) when it fails part way."""
    for obj in objects:
        mesh = obj.data
        bpy.data.objects.remove(obj, do_unlink=True)
        if mesh is not None and mesh.users == 0:
            bpy.data.meshes.remove(mesh)


def nimbrel_objects(scene):
    return [obj for obj in scene.objects if obj.get(MOTION_KEY) and obj.type == "MESH"]


_reported = set()


@bpy.app.handlers.persistent
def on_frame_change(scene, depsgraph=None):
    for obj in nimbrel_objects(scene):
        try:
            update_object(obj, scene)
            _reported.discard(obj.name)
        except motion_file.MotionFileError as e:
            # Told once per object; the points stay where they were.
            if obj.name not in _reported:
                _reported.add(obj.name)
                print("Nimbrel: %s: %s" % (obj.name, e))


def register_handlers():
    handlers = bpy.app.handlers.frame_change_pre
    if on_frame_change not in handlers:
        handlers.append(on_frame_change)


def unregister_handlers():
    handlers = bpy.app.handlers.frame_change_pre
    # Also a handler of an earlier load of this module (the add-on reloaded without being
    # disabled first).
    for handler in [h for h in handlers if h is on_frame_change or (
            getattr(h, "__name__", "") == on_frame_change.__name__ and
            getattr(h, "__module__", "") == on_frame_change.__module__)]:
        handlers.remove(handler)
    _reported.clear()
    motion_file.close_all()
