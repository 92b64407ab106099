#!/usr/bin/python3
# Makes the DXF fixtures of the reader's tests with tools other than ours:
# ezdxf (python3-ezdxf) for R12 and R2000 drawings, GDAL's ogr2ogr for a
# drawing written the way GIS programs write one. Run from this folder.
import subprocess
import ezdxf

# R12: every entity the reader draws, on layers with the table's states.
doc = ezdxf.new("R12")
doc.layers.add("BOUNDARY", color=1)
doc.layers.add("OFFLAYER", color=3).off()
doc.layers.add("FROZEN", color=5).freeze()
doc.layers.add("WHITE", color=7)
msp = doc.modelspace()
msp.add_point((1000.25, 2000.5, 10.125), dxfattribs={"layer": "BOUNDARY"})
msp.add_line((1000, 2000, 0), (1010, 2005, 1), dxfattribs={"layer": "BOUNDARY", "color": 2})
msp.add_circle((1020, 2010, 3.5), radius=2.5, dxfattribs={"layer": "OFFLAYER"})
msp.add_arc((1030, 2020, 0), radius=4, start_angle=350, end_angle=10, dxfattribs={"layer": "WHITE"})
msp.add_text("45%%d", dxfattribs={"layer": "WHITE", "insert": (1040, 2030, 0), "height": 1.5})
# Closed 2D polyline with a bulge on its last vertex: closes with a half
# circle. Vertex tuples are (x, y, start width, end width, bulge).
msp.add_polyline2d([(0, 0, 0, 0, 0), (10, 0, 0, 0, 0.5), (10, 10, 0, 0, 0), (0, 10, 0, 0, 1)],
                   format="xyseb", close=True, dxfattribs={"layer": "FROZEN"})
msp.add_polyline2d([(100, 100, 0, 0, -0.4142135623730951), (110, 100, 0, 0, 0), (120, 105, 0, 0, 0)],
                   format="xyseb", dxfattribs={"layer": "BOUNDARY"})
msp.add_polyline3d([(5, 5, 1), (6, 7, 2), (8, 8, 3)], dxfattribs={"layer": "BOUNDARY"})
block = doc.blocks.new(name="TREE")
block.add_circle((0, 0), radius=1)
msp.add_blockref("TREE", (50, 50), dxfattribs={"layer": "TREES"})
doc.saveas("site_r12.dxf")

# R2000: entities of later versions the reader passes over, on a layer the
# LAYER table does not name.
doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (5, 0), (5, 5)], dxfattribs={"layer": "LWONLY"})
msp.add_mtext("note", dxfattribs={"layer": "LWONLY"})
msp.add_point((7, 8, 9), dxfattribs={"layer": "PTS"})
doc.saveas("later_r2000.dxf")

# GDAL: points and a line from GeoJSON.
with open("/tmp/kw_gdal_src.geojson", "w") as f:
    f.write('{"type":"FeatureCollection","features":['
            '{"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[1712345.125,5432100.5,12.25]}},'
            '{"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[1712350.0,5432110.75,13.5]}},'
            '{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[1712345,5432100],[1712360,5432120]]}}]}')
subprocess.run(["ogr2ogr", "-f", "DXF", "gdal_points.dxf", "/tmp/kw_gdal_src.geojson"], check=True)
