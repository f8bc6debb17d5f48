"""Exit 0 when the PNG is a picture with something on it: a sensible size and
a good share of pixels that are not the background.

usage: png_not_blank.py PNG"""
import sys

from PIL import Image

image = Image.open(sys.argv[1]).convert("L")
width, height = image.size
if width < 200 or height < 200:
    print(f"only {width}x{height}")
    sys.exit(1)
histogram = image.histogram()
background = max(range(256), key=lambda v: histogram[v])
drawn = sum(count for value, count in enumerate(histogram) if abs(value - background) > 40)
share = drawn / (width * height)
if share < 0.005:
    print(f"blank: {share:.4%} drawn")
    sys.exit(1)
print(f"ok {width}x{height} {share:.2%} drawn")
