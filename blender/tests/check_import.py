"""The add-on's check inside Blender, run headless:

    blender/tests/run_check.sh build/nimbrel

(which installs the add-on in a private scripts folder and runs
`blender -b --factory-startup --python check_import.py -- --tool NIMBREL --work DIR`).

Bakes an example, enables the add-on (and disables and enables it again), imports the bake's
scene and compares the particles at several frames with the motion file read by the small
reader below (independent of the add-on's); checks that damaged or missing files are refused
with nothing left behind; renders one small Cycles picture and checks that the particles show
where they are. Exits with a non-zero status at the first failure."""

import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import traceback

import addon_utils
import bpy
from bpy_extras.object_utils import world_to_camera_view

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
EXAMPLE = os.path.join(SOURCE, "examples", "sparks_and_mist.prj")
STOP = 12
# A width large enough that a 64 x 48 render shows every particle.
WIDTH = 0.15


def arguments():
    args = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    options = {"--tool": None, "--work": None}
    while args:
        name = args.pop(0)
        if name not in options or not args:
            raise SystemExit("usage: ... -- --tool NIMBREL [--work DIR]")
        options[name] = args.pop(0)
    if not options["--tool"]:
        raise SystemExit("check_import.py needs --tool NIMBREL")
    return options


def read_motion(path):
    """Every frame of a motion file as {channel: values}, read front to back."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[0:4] == b"FORM" and data[8:12] == b"NBM2", path
    count = struct.unpack_from(">I", data, 20)[0]
    frames, at = [], 26
    while at < len(data):
        size = struct.unpack_from(">I", data, at + 4)[0]
        assert data[at:at + 4] == b"FORM" and data[at + 8:at + 12] == b"FRAM"
        frame, sub, end = {}, at + 12, at + 8 + size
        while sub < end:
            cid, csize = data[sub:sub + 4].decode(), struct.unpack_from(">I", data, sub + 4)[0]
            body = data[sub + 8:sub + 8 + csize]
            if cid == "POSN":
                frame[cid] = [struct.unpack_from(">3f", body, 12 * i) for i in range(count)]
            elif cid == "FLAG":
                frame[cid] = list(body)
            elif cid == "COLR":
                frame[cid] = [tuple(body[4 * i:4 * i + 4]) for i in range(count)]  # a, b, g, r
            elif cid == "PSIZ":
                frame[cid] = [struct.unpack_from(">f", body, 4 * i)[0] for i in range(count)]
            sub += 8 + csize + (csize & 1)
        frames.append(frame)
        at = end
    return count, frames


def linear(byte):
    c = byte / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def bake(tool, folder):
    subprocess.run([tool, "bake", EXAMPLE, "--out", "out", "--stop", str(STOP), "--quiet"], cwd=folder, check=True)
    return os.path.join(folder, "out", "sparks_and_mist.lws")


def enable_add_on():
    # Installed in the scripts folder, or else from the source tree.
    if not any(m.__name__ == "nimbrel_import" for m in addon_utils.modules(refresh=True)):
        sys.path.insert(0, os.path.join(SOURCE, "blender"))
    for _ in range(2):
        addon_utils.enable("nimbrel_import", default_set=True, handle_error=None)
        check(hasattr(bpy.ops.import_scene, "nimbrel") and "nimbrel" in dir(bpy.ops.import_scene),
              "the operator is registered")
        addon_utils.disable("nimbrel_import", default_set=True, handle_error=None)
        check("nimbrel" not in dir(bpy.ops.import_scene), "disabling unregisters the operator")
        check(not [h for h in bpy.app.handlers.frame_change_pre if "nimbrel" in getattr(h, "__module__", "")],
              "disabling removes the frame handler")
    addon_utils.enable("nimbrel_import", default_set=True, handle_error=None)
    handlers = [h for h in bpy.app.handlers.frame_change_pre if "nimbrel" in getattr(h, "__module__", "")]
    check(len(handlers) == 1, "one frame handler after enabling again, not %d" % len(handlers))


def living_points(obj):
    """How many points the object's Geometry Nodes set-up makes, counted as vertices."""
    tree = bpy.data.node_groups.new("count points", "GeometryNodeTree")
    if hasattr(tree, "interface"):
        tree.interface.new_socket("Geometry", in_out="INPUT", socket_type="NodeSocketGeometry")
        tree.interface.new_socket("Geometry", in_out="OUTPUT", socket_type="NodeSocketGeometry")
    else:
        tree.inputs.new("NodeSocketGeometry", "Geometry")
        tree.outputs.new("NodeSocketGeometry", "Geometry")
    group_in, group_out = tree.nodes.new("NodeGroupInput"), tree.nodes.new("NodeGroupOutput")
    to_vertices = tree.nodes.new("GeometryNodePointsToVertices")
    tree.links.new(group_in.outputs[0], to_vertices.inputs["Points"])
    tree.links.new(to_vertices.outputs[0], group_out.inputs[0])
    modifier = obj.modifiers.new("count", "NODES")
    modifier.node_group = tree
    evaluated = obj.evaluated_get(bpy.context.evaluated_depsgraph_get())
    count = len(evaluated.to_mesh().vertices)
    evaluated.to_mesh_clear()
    obj.modifiers.remove(modifier)
    bpy.data.node_groups.remove(tree)
    return count


def check_frames(scene, objects, motions, fps):
    for frame in (0, 5, STOP - 1, STOP + 8):
        scene.frame_set(frame)
        index = min(frame, STOP - 1)  # after the recording the points hold the last frame
        for name, obj in objects.items():
            count, frames = motions[name]
            rec = frames[index]
            mesh = obj.data
            check(len(mesh.vertices) == count, "%s: one point per particle" % name)
            alive = [d.value for d in mesh.attributes["alive"].data]
            check(alive == [bool(f) for f in rec["FLAG"]], "%s frame %d: the flags" % (name, frame))
            living = sum(rec["FLAG"])
            check(living_points(obj) == living, "%s frame %d: %d living points" % (name, frame, living))
            colours = mesh.attributes["Col"].data
            for i in range(count):
                if not rec["FLAG"][i]:
                    continue
                x, y, z = rec["POSN"][i]
                check(tuple(mesh.vertices[i].co) == (x, z, y), "%s frame %d particle %d: position %s, file %s"
                      % (name, frame, i, tuple(mesh.vertices[i].co), (x, y, z)))
                a, b, g, r = rec["COLR"][i]
                want = (linear(r), linear(g), linear(b), a / 255.0)
                got = tuple(colours[i].color)
                check(all(abs(p - q) < 1e-6 for p, q in zip(got, want)),
                      "%s frame %d particle %d: colour %s, want %s" % (name, frame, i, got, want))
            if "PSIZ" in rec:
                check([d.value for d in mesh.attributes["size"].data] == rec["PSIZ"], "%s: sizes" % name)
            else:
                check("size" not in mesh.attributes, "%s records no sizes" % name)
            # Velocity: metres per second to the next frame, for particles born in both.
            velocity = mesh.attributes["velocity"].data
            following = frames[index + 1] if frame == index and index + 1 < len(frames) else None
            for i in range(count):
                want = (0.0, 0.0, 0.0)
                if following and rec["FLAG"][i] and following["FLAG"][i]:
                    (x0, y0, z0), (x1, y1, z1) = rec["POSN"][i], following["POSN"][i]
                    want = ((x1 - x0) * fps, (z1 - z0) * fps, (y1 - y0) * fps)
                got = tuple(velocity[i].vector)
                check(all(abs(p - q) < 1e-3 * (1 + abs(q)) for p, q in zip(got, want)),
                      "%s frame %d particle %d: velocity %s, want %s" % (name, frame, i, got, want))


def check_scene_forms(folder, motions):
    """A group split over several objects imports once; backslashes in paths, other plug-in
    blocks, a scene's frame rate and a first frame other than 0 are read as the host reads
    them."""
    path = os.path.join(folder, "forms.lws")
    block = ("LoadObject {obj}\r\nPlugin DisplacementHandler 1 Nimbrel\r\nMotionDataFile \"{motion}\"\r\n"
             "DeadBehindCamera 1\r\nFirstFrame 10\r\nLastFrame 22\r\nNimbreEnd\r\nEndPlugin\r\n\r\n")
    with open(path, "w", newline="") as f:
        f.write("LWSC\r\n3\r\n\r\nFirstFrame 0\r\nFramesPerSecond 24\r\n")
        f.write("LoadObject bake\\out\\Other.lwo\r\nPlugin DisplacementHandler 1 Elsewhere\r\n"
                "MotionDataFile \"nowhere.nbm\"\r\nEndPlugin\r\n")
        for obj in ("Sparks.lwo", "Sparks_2.lwo"):
            f.write(block.format(obj="bake\\out\\" + obj, motion="bake\\out\\Sparks.nbm"))
        f.write(block.format(obj="bake/out/Mist.lwo", motion="bake/out/Mist.nbm"))
    before = set(bpy.data.objects)
    check(bpy.ops.import_scene.nimbrel(filepath=path) == {"FINISHED"}, "the hand-written scene imports")
    made = set(bpy.data.objects) - before
    check(sorted(o.name.split(".")[0] for o in made) == ["Mist", "Sparks"], "each group once: %s" % made)
    scene = bpy.context.scene
    check(scene.render.fps / scene.render.fps_base == 24.0, "the scene's frame rate")
    check((scene.frame_start, scene.frame_end) == (10, 22), "the scene's frame range")
    scene.frame_set(13)
    for obj in made:
        name = obj.name.split(".")[0]
        x, y, z = motions[name][1][3]["POSN"][0]
        check(tuple(obj.data.vertices[0].co) == (x, z, y), "%s: frame 13 shows the file's frame 3" % name)
    for obj in made:
        bpy.data.objects.remove(obj, do_unlink=True)
    scene.render.fps, scene.render.fps_base = 30, 1.0
    scene.frame_start, scene.frame_end = 0, STOP


def without_channel(data, channel):
    """The motion file's bytes with one channel's chunk taken out of every frame."""
    out, at = bytearray(data[:26]), 26
    while at < len(data):
        size = struct.unpack_from(">I", data, at + 4)[0]
        frame, sub, end = bytearray(b"FRAM"), at + 12, at + 8 + size
        while sub < end:
            csize = struct.unpack_from(">I", data, sub + 4)[0]
            step = 8 + csize + (csize & 1)
            if data[sub:sub + 4] != channel:
                frame += data[sub:sub + step]
            sub += step
        out += b"FORM" + struct.pack(">I", len(frame)) + frame
        at = end
    out[4:8] = struct.pack(">I", len(out) - 8)
    return bytes(out)


def check_without_flags(folder, baked):
    """A motion file that records no flags shows every particle."""
    with open(os.path.join(baked, "out", "Mist.nbm"), "rb") as f:
        data = without_channel(f.read(), b"FLAG")
    path = os.path.join(folder, "NoFlags.nbm")
    with open(path, "wb") as f:
        f.write(data)
    check(bpy.ops.import_scene.nimbrel(filepath=path) == {"FINISHED"}, "a motion file without flags imports")
    obj = bpy.context.view_layer.objects.active
    bpy.context.scene.frame_set(3)
    check(all(d.value for d in obj.data.attributes["alive"].data), "without flags every particle is alive")
    check(living_points(obj) == len(obj.data.vertices) == 150, "without flags every particle shows")
    bpy.data.objects.remove(obj, do_unlink=True)


def check_refusals(folder, scene_path):
    """Missing, damaged and foreign files are refused, and nothing of the import stays."""
    broken = os.path.join(folder, "broken")
    shutil.copytree(os.path.dirname(scene_path), os.path.join(broken, "out"))
    mist = os.path.join(broken, "out", "Mist.nbm")
    with open(mist, "rb") as f:
        whole = f.read()
    not_a_scene = os.path.join(broken, "notes.lws")
    with open(not_a_scene, "w") as f:
        f.write("hello\n")
    cases = [
        ("a motion file cut short", lambda: open(mist, "wb").write(whole[:len(whole) // 2]), "damaged", {}),
        ("a recording that did not end", lambda: open(mist, "wb").write(whole[:4] + b"\xff" * 4 + whole[8:]),
         "incomplete", {}),
        ("bytes after the recording's end", lambda: open(mist, "wb").write(whole + whole[26:200]), "incomplete", {}),
        ("a particle count the frames do not hold",
         lambda: open(mist, "wb").write(whole[:20] + struct.pack(">I", 151) + whole[24:]), "damaged", {}),
        # The content folder given, so that no folder above can hold a file of that name.
        ("a missing motion file", lambda: os.remove(mist), "Mist.nbm", {"content_folder": broken}),
    ]
    scene = os.path.join(broken, "out", "sparks_and_mist.lws")
    for what, damage, words, options in cases:
        damage()
        before = (len(bpy.data.objects), len(bpy.data.meshes))
        try:
            result = bpy.ops.import_scene.nimbrel(filepath=scene, **options)
        except RuntimeError as e:  # the operator's error report
            result, message = {"CANCELLED"}, str(e)
        else:
            message = ""
        check(result == {"CANCELLED"}, "%s: refused" % what)
        check(words in message, "%s: the report names it (%r)" % (what, message))
        check((len(bpy.data.objects), len(bpy.data.meshes)) == before, "%s: nothing left behind" % what)
    try:
        bpy.ops.import_scene.nimbrel(filepath=not_a_scene)
        check(False, "a file that is no scene is refused")
    except RuntimeError as e:
        check("not a scene file" in str(e), "a file that is no scene: %s" % e)


def check_render(scene, objects, folder):
    """A small Cycles picture on a white background: the black particles show as dark pixels
    where the camera sees living particles, and nowhere else."""
    camera = bpy.data.objects["Camera"]
    camera.location = (0.0, -9.0, 2.5)
    camera.rotation_euler = (math.radians(90.0), 0.0, 0.0)
    camera.data.lens = 30.0
    scene.camera = camera
    for name in ("Cube", "Light"):
        if name in bpy.data.objects:
            bpy.data.objects.remove(bpy.data.objects[name], do_unlink=True)
    world = scene.world
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (1.0, 1.0, 1.0, 1.0)
    scene.view_settings.view_transform = "Standard"
    scene.render.engine = "CYCLES"
    scene.cycles.samples = 4
    scene.cycles.use_denoising = False
    scene.render.resolution_x, scene.render.resolution_y = 64, 48
    scene.render.resolution_percentage = 100
    scene.render.filepath = os.path.join(folder, "render.png")
    scene.frame_set(STOP - 1)
    bpy.ops.render.render(write_still=True)
    image = bpy.data.images.load(scene.render.filepath)
    w, h = image.size
    pixels = list(image.pixels)
    dark = {(x, y) for y in range(h) for x in range(w) if pixels[4 * (y * w + x)] < 0.5}
    seen = []
    for obj in objects.values():
        alive = obj.data.attributes["alive"].data
        for i, v in enumerate(obj.data.vertices):
            if alive[i].value:
                p = world_to_camera_view(scene, camera, obj.matrix_world @ v.co)
                if 0 <= p.x < 1 and 0 <= p.y < 1 and p.z > 0:
                    seen.append((p.x * w, p.y * h))
    check(len(seen) > 20, "the camera sees the particles (%d)" % len(seen))
    check(dark, "the render shows particles")
    near = lambda x, y, r: any((x - px) ** 2 + (y - py) ** 2 <= r * r for px, py in seen)
    stray = [p for p in dark if not near(p[0] + 0.5, p[1] + 0.5, 2.5)]
    check(not stray, "dark pixels away from every particle: %s" % stray[:5])
    shown = [s for s in seen if any((x, y) in dark for x in range(int(s[0]) - 1, int(s[0]) + 2)
                                    for y in range(int(s[1]) - 1, int(s[1]) + 2))]
    check(len(shown) >= 0.8 * len(seen), "%d of %d particles show" % (len(shown), len(seen)))


def main():
    options = arguments()
    folder = options["--work"] or tempfile.mkdtemp(prefix="nimbrel-blender-")
    os.makedirs(folder, exist_ok=True)
    try:
        baked = os.path.join(folder, "bake")
        os.makedirs(baked)
        scene_path = bake(os.path.abspath(options["--tool"]), baked)
        enable_add_on()
        result = bpy.ops.import_scene.nimbrel(filepath=scene_path, width=WIDTH)
        check(result == {"FINISHED"}, "the scene imports")
        scene = bpy.context.scene
        objects = {name: bpy.data.objects[name] for name in ("Sparks", "Mist")}
        check((scene.frame_start, scene.frame_end) == (0, STOP), "the frame range follows the scene")
        fps = scene.render.fps / scene.render.fps_base
        check(fps == 30.0, "the host's frame rate")
        motions = {name: read_motion(os.path.join(baked, "out", name + ".nbm")) for name in objects}
        check_frames(scene, objects, motions, fps)
        # One motion file alone: that group, once.
        before = len(bpy.data.objects)
        check(bpy.ops.import_scene.nimbrel(filepath=os.path.join(baked, "out", "Mist.nbm")) == {"FINISHED"},
              "a motion file imports")
        check(len(bpy.data.objects) == before + 1, "one object for one motion file")
        bpy.data.objects.remove(bpy.context.view_layer.objects.active, do_unlink=True)
        check_scene_forms(folder, motions)
        check_without_flags(folder, baked)
        check_refusals(folder, scene_path)
        check_render(scene, objects, folder)
        addon_utils.disable("nimbrel_import", default_set=True, handle_error=None)
    except Exception:
        traceback.print_exc()
        status = 1
    else:
        status = 0
    finally:
        if not options["--work"]:
            shutil.rmtree(folder, ignore_errors=True)
    print("blender check: %s" % ("passed" if status == 0 else "FAILED"))
    sys.stdout.flush()
    # Blender's own exit would not carry the status.
    os._exit(status)


main()
