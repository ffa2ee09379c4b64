#!/usr/bin/env python3
"""Reads spreadsheet files back for the tests.

xls FILE           the workbook as JSON (python3-xlrd with formatting)
member FILE NAME   one member of a zip package (.xlsx, .ods), as UTF-8 text
"""
import json
import sys
import zipfile


def dump_xls(path):
    import xlrd

    book = xlrd.open_workbook(path, formatting_info=True)
    fonts = []
    for f in book.font_list:
        fonts.append({"name": f.name, "height": f.height, "weight": f.weight,
                      "italic": f.italic, "underline": f.underline_type,
                      "struck": f.struck_out, "colour": f.colour_index})
    names = []
    for n in book.name_obj_list:
        item = {"name": n.name, "scope": n.scope}
        try:
            refs = n.result.value if n.result is not None else []
            item["areas"] = [[r.shtxlo, r.rowxlo, r.rowxhi, r.colxlo, r.colxhi] for r in refs]
        except Exception:  # a formula xlrd does not evaluate
            item["areas"] = []
        names.append(item)
    out = {"user": book.user_name, "fonts": fonts, "names": names, "sheets": []}
    for sh in book.sheets():
        cells = []
        for r in range(sh.nrows):
            for c in range(sh.row_len(r)):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = book.xf_list[cell.xf_index]
                b = xf.border
                kind = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
                        xlrd.XL_CELL_BLANK: "blank"}.get(cell.ctype, str(cell.ctype))
                cells.append({
                    "row": r, "col": c, "type": kind, "value": cell.value,
                    "xf": cell.xf_index, "font": xf.font_index,
                    "format": book.format_map[xf.format_key].format_str,
                    "h": xf.alignment.hor_align, "v": xf.alignment.vert_align,
                    "wrap": xf.alignment.text_wrapped,
                    "borders": [b.left_line_style, b.right_line_style,
                                b.top_line_style, b.bottom_line_style],
                })
        out["sheets"].append({
            "name": sh.name,
            "rows": sh.nrows,
            "cols": sh.ncols,
            "cells": cells,
            "merges": [list(m) for m in sh.merged_cells],
            "heights": {str(k): v.height for k, v in sh.rowinfo_map.items()},
            "custom_heights": [k for k, v in sh.rowinfo_map.items() if v.height_mismatch],
            "widths": {str(k): v.width for k, v in sh.colinfo_map.items()},
        })
    return out


def main():
    if sys.argv[1] == "xls":
        json.dump(dump_xls(sys.argv[2]), sys.stdout, ensure_ascii=False)
    elif sys.argv[1] == "member":
        with zipfile.ZipFile(sys.argv[2]) as z:
            sys.stdout.write(z.read(sys.argv[3]).decode("utf-8"))
    else:
        sys.exit("unknown command " + sys.argv[1])


main()
