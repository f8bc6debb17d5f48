"""Reads an exported workbook back as a spreadsheet program does and checks it
against the CSV of the same export: every amount a number in the accountant's
format and equal to the CSV's figure, dates as dates, the header bold and
frozen, title and client in the document properties.

usage: xlsx_readback.py WORKBOOK CSV TITLE CLIENT"""
import csv
import datetime
import sys

import openpyxl

AMOUNT_FORMAT = "#,##0.00;[Red]-#,##0.00"


def fail(message):
    print(message)
    sys.exit(1)


workbook_path, csv_path, title, client = sys.argv[1:5]
book = openpyxl.load_workbook(workbook_path)
sheet = book.worksheets[0]
if book.properties.title != title:
    fail(f"title property {book.properties.title!r}, want {title!r}")
if client not in (book.properties.subject or ""):
    fail(f"subject property {book.properties.subject!r} lacks {client!r}")

rows = list(sheet.iter_rows())
header_at = next(i for i, r in enumerate(rows) if r[0].value == "kind")
header = rows[header_at]
if not all(c.font.b for c in header if c.value is not None):
    fail("the header row is not bold")
if sheet.freeze_panes != f"A{header_at + 2}":
    fail(f"frozen at {sheet.freeze_panes}, want A{header_at + 2}")

with open(csv_path, newline="", encoding="utf-8") as f:
    records = list(csv.reader(f))
names = [c.value for c in header]
if names != records[0]:
    fail(f"header {names} differs from the CSV's {records[0]}")
data = rows[header_at + 1:]
# The report's messages follow the rows after a blank line.
blank = next((i for i, r in enumerate(data) if all(c.value is None for c in r)), len(data))
data = data[:blank]
if len(data) != len(records) - 1:
    fail(f"{len(data)} rows, the CSV has {len(records) - 1}")
amounts = 0
for n, (cells, record) in enumerate(zip(data, records[1:]), start=1):
    for cell, want, name in zip(cells, record, names):
        if want == "":
            if cell.value not in (None, ""):
                fail(f"row {n} {name}: {cell.value!r} where the CSV is empty")
            continue
        if isinstance(cell.value, datetime.datetime):
            if cell.value.date().isoformat() != want:
                fail(f"row {n} {name}: date {cell.value} != {want}")
        elif cell.number_format == AMOUNT_FORMAT:
            if cell.data_type != "n" or f"{cell.value:.2f}" != want:
                fail(f"row {n} {name}: amount {cell.value!r} != {want}")
            amounts += 1
        elif cell.data_type == "n":
            if f"{cell.value:.2f}" != f"{float(want):.2f}":
                fail(f"row {n} {name}: number {cell.value!r} != {want}")
        elif str(cell.value) != want:
            fail(f"row {n} {name}: {cell.value!r} != {want!r}")
if amounts == 0:
    fail("no amount cells in the amount format")
print(f"ok {len(data)} rows {amounts} amounts")
