"""Opens a map the menu's QGIS script saved (the .qgz project and the PNG
beside it) with QGIS's own Python, offscreen, and checks it against the
expectations given as JSON:

  {"stem": "<Reports/...> without extension",
   "layers": {"<layer name>": {"count": n, "renderer": "categorizedSymbol",
                               "field": "DISTRICT", "labels": [...], "classes": n,
                               "read_only": true, "editable": [...], "fixed": [...],
                               "label_field": "STATION", "subset": "..."}}}

Prints every difference and exits 1 when there is one."""
import json
import os
import sys

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
from qgis.core import QgsApplication, QgsProject  # noqa: E402
from qgis.PyQt.QtGui import QImage  # noqa: E402

expected = json.loads(sys.argv[1])
app = QgsApplication([], False)
app.initQgis()
problems = []


def check(ok, text):
    if not ok:
        problems.append(text)


stem = expected["stem"]
image = QImage(stem + ".png")
check(not image.isNull() and image.width() >= 1000, "no PNG picture " + stem + ".png")
if not image.isNull():
    colours = {image.pixel(x, y) for x in range(0, image.width(), 7) for y in range(0, image.height(), 7)}
    check(len(colours) >= 8, "the PNG is blank (%d colours)" % len(colours))

project = QgsProject.instance()
check(project.read(stem + ".qgz"), "QGIS cannot read " + stem + ".qgz")
check(len(project.layoutManager().layouts()) == 1, "the project holds no report layout")
for name, want in expected["layers"].items():
    found = project.mapLayersByName(name)
    if len(found) != 1:
        problems.append("layer %r: %d found among %s" % (name, len(found),
                                                          [layer.name() for layer in project.mapLayers().values()]))
        continue
    layer = found[0]
    check(layer.isValid(), "layer %r does not load" % name)
    if "count" in want:
        check(layer.featureCount() == want["count"],
              "layer %r: %d features, not %d" % (name, layer.featureCount(), want["count"]))
    renderer = layer.renderer()
    if "renderer" in want:
        check(renderer.type() == want["renderer"], "layer %r: renderer %s" % (name, renderer.type()))
    if "field" in want:
        check(renderer.classAttribute() == want["field"], "layer %r: classified by %s" % (name, renderer.classAttribute()))
    items = [item.label() for item in renderer.legendSymbolItems()]
    if "labels" in want:
        check(items == want["labels"], "layer %r: legend %s" % (name, items))
    if "classes" in want:
        check(len(items) == want["classes"], "layer %r: %d classes %s" % (name, len(items), items))
    if "read_only" in want:
        check(layer.readOnly() == want["read_only"], "layer %r: read-only %s" % (name, layer.readOnly()))
    config = layer.editFormConfig()
    for field in want.get("editable", []):
        check(not config.readOnly(layer.fields().indexOf(field)), "layer %r: field %s not editable" % (name, field))
    for field in want.get("fixed", []):
        check(config.readOnly(layer.fields().indexOf(field)), "layer %r: field %s editable" % (name, field))
    if "label_field" in want:
        labeling = layer.labeling()
        text = labeling.settings().fieldName if labeling and layer.labelsEnabled() else None
        check(text == want["label_field"], "layer %r: labelled by %s" % (name, text))
    if "subset" in want:
        check(layer.subsetString() == want["subset"], "layer %r: subset %r" % (name, layer.subsetString()))

for p in problems:
    print("FAIL " + p)
sys.stdout.flush()
os._exit(1 if problems else 0)
