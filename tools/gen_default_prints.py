#!/usr/bin/env python3
"""Generates the default report templates in resources/prints/: one <name>.frf for every
document and report the program prints, laid out from the columns of its screen (or, for
documents, of the t_detail lines), so printing works on a fresh install. Users change them
in the report designer; the program only ships these starting points.

The files use the program's own template format (see src/core/printing/template.h)
and are written exactly as the program writes them, so loading and saving a shipped template
in the designer leaves it byte for byte as it was.

Run: python3 tools/gen_default_prints.py            (writes resources/prints/*.frf)
     python3 tools/gen_default_prints.py --check    (fails when a file is out of date)
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "prints")

M = "0.00"                    # money and quantity pattern of the grids
PCT = "0.00%"                 # a stored percentage with its sign
CHECK = "√;√; "               # a 0/1 flag: a tick or nothing
DATE = "yyyy-MM-dd"

# ----------------------------------------------------------------- column helpers

WIDE = {"company": 2.2, "companyinfo": 2.4, "address": 2.4, "bz": 2.0, "cznr": 1.8, "szxm": 1.6,
        "jbyy": 1.8, "qjyy": 1.8, "storeclass": 2.2, "saleclass": 2.2, "yhname": 1.8, "sfz": 2.0,
        "email": 1.8, "khh": 1.6, "zh": 1.8, "sh": 1.6, "name": 1.2, "t_jbr.name": 1.2, "jbrname": 1.2,
        "cc": 1.5}
NARROW = {"unit": 0.7, "sex": 0.6, "age": 0.6, "jj": 0.9, "ROW": 0.6}

# The widest value a large shop prints in a column, by field: codes, numbers kept as text,
# times. These never wrap: their column is made wide enough, and a longer one shrinks or is
# cut at the cell's edge.
CODES = {
    "goodsid": "999999", "companyid": "99999", "userid": "99999", "memberid": "99999", "userbh": "99999",
    "bseqid": "9999999", "jsbseqid": "9999999", "jzbseqid": "9999999", "ROW": "9999", "age": "999",
    "jj": "HY8001-02", "gtbh": "A-01-02", "card": "8800000000001", "xcard": "8800000000001",
    "tm": "6901234567890", "zbtm": "6901234567890", "sj": "13912345678", "dh": "0571-88889999",
    "bgdh": "0571-88889999", "czdh": "0571-88889999", "yddh": "13912345678", "zzdh": "0571-88889999",
    "sfz": "33010219900101123X", "zh": "6222021234567890123", "sh": "91330100MA2B3C4D5E",
    "txtime": "2024-12-31 23:59:59", "swsb": "23:59:59", "swxb": "23:59:59", "zwsb": "23:59:59",
    "zwxb": "23:59:59", "xwsb": "23:59:59", "xwxb": "23:59:59",
}
# Fields that hold a date and time as stored, printed as they stand.
STAMPS = {"钱箱款出入历史": {"fsrq"}}
# The widest figure of each number pattern: up to 9,999,999.99 and its negative.
NUMBER_SAMPLES = {M: "-9999999.99", PCT: "-9999.99%", "0": "999999", "0.##": "9999.99"}
# Sums under a column may reach ten times that; they may shrink to 6 pt to fit.
SUM_SAMPLES = {M: "-99999999.99", "0": "9999999", "0.##": "99999.99"}
COUNT_SAMPLE = "记录:99999"
MIN_FONT = 6  # the engine's smallest shrinking size


def em_width(text):
    """Width of a text in em of the templates' font (WenQuanYi Micro Hei), with a little to spare."""
    w = 0.0
    for ch in text:
        if ord(ch) >= 0x2E80:
            w += 1.0
        elif ch.isdigit():
            w += 0.552
        elif ch in ".:,;":
            w += 0.269
        elif ch == "-":
            w += 0.322
        elif ch == "%":
            w += 0.827
        elif ch.isupper():
            w += 0.71
        else:
            w += 0.56
    return w * 1.04


def text_mm(text, size):
    """Width in mm of a cell holding text at size points: the text, padding and rule."""
    return em_width(text) * size * 25.4 / 72 + 1.3


class Col:
    def __init__(self, caption, field, fmt="", total=None, weight=None):
        self.caption = caption
        self.field = field
        self.fmt = fmt
        self.total = total  # None, "sum" or "count"
        self.weight = weight
        self.stamp = False  # a stored date and time printed as it stands
        self.as_text = False  # a flag's tick already as text: printed as it stands

    def is_number(self):
        return self.fmt not in ("", DATE, CHECK)

    def one_line(self):
        """Numbers, codes, dates and ticks: never wrapped."""
        return self.fmt != "" or self.field in CODES or self.stamp

    def w(self):
        if self.weight:
            return self.weight
        if self.field in WIDE:
            return WIDE[self.field]
        if self.field in NARROW:
            return NARROW[self.field]
        if self.fmt == DATE:
            return 1.6
        if self.fmt == CHECK:
            return 0.7
        if self.is_number():
            return 1.3
        return 1.1

    def min_mm(self, size, roomy=False):
        """The narrowest the column may be at size points; roomy: with room for a name of
        a few characters more, so that names seldom need smaller type."""
        if self.is_number():
            need = text_mm(NUMBER_SAMPLES.get(self.fmt, NUMBER_SAMPLES[M]), size)
        elif self.fmt == DATE:
            need = text_mm("2024-12-31", size)
        elif self.fmt == CHECK:
            need = text_mm("一一", size)  # room for the caption, two characters a line
        elif self.stamp:
            need = text_mm("2024-12-31 23:59:59", size)
        elif self.field in CODES:
            need = text_mm(CODES[self.field], size)
        else:
            # Texts wrap; they keep room for a few characters a line.
            need = max(text_mm("一" * 2, size), self.w() * (4 if roomy else 2.5) * size * 25.4 / 72 + 1.3)
        if self.total == "sum":
            need = max(need, text_mm(SUM_SAMPLES.get(self.fmt, SUM_SAMPLES[M]), MIN_FONT))
        if self.total == "count":
            need = max(need, text_mm(COUNT_SAMPLE, MIN_FONT))
        return need


class Pair:
    """Two columns printed one above the other in a two-line row (a quantity over its amount)."""

    def __init__(self, top, bottom):
        self.top = top
        self.bottom = bottom

    def w(self):
        return max(self.top.w(), self.bottom.w())

    def min_mm(self, size, roomy=False):
        return max(self.top.min_mm(size, roomy), self.bottom.min_mm(size, roomy))

    def parts(self):
        return [self.top, self.bottom]


def parts(col):
    return col.parts() if isinstance(col, Pair) else [col]


def c(caption, field, fmt="", total=None, weight=None):
    return Col(caption, field, fmt, total, weight)


def s(caption, field, fmt=M):
    """A number column with its sum under it."""
    return Col(caption, field, fmt, "sum")


def n(caption, field):
    """A text column with the record count under it."""
    return Col(caption, field, "", "count")


def tick(caption, field):
    """A column whose statement already shows a flag as "√" or nothing: laid out as a flag."""
    col = Col(caption, field, CHECK)
    col.as_text = True
    return col


GOODS = [c("代号", "goodsid"), c("品牌/品名", "company"), c("规格/型号", "cc"), c("单位", "unit"),
         c("厂家/产地", "spec"), c("色号", "jj"), c("等级", "color")]


def goods(*more):
    return [Col(x.caption, x.field) for x in GOODS] + list(more)


# ----------------------------------------------------------------- template building

def text(t, x, y, w, h, size=9, bold=False, halign="left", valign="center", frame=False, fmt="",
         wrap=False, stretch=False, shrink=False, hide_empty=False):
    o = {"type": "text", "x": x, "y": y, "w": w, "h": h}
    if t:
        o["text"] = t
    if fmt:
        o["format"] = fmt
    if size != 10 or bold:
        f = {}
        if size != 10:
            f["size"] = size
        if bold:
            f["bold"] = True
        o["font"] = f
    if halign != "left":
        o["halign"] = halign
    if valign != "center":
        o["valign"] = valign
    if frame:
        o["frame"] = {"left": True, "top": True, "right": True, "bottom": True}
    if wrap:
        o["wordWrap"] = True
    if stretch:
        o["stretch"] = True
    if shrink:
        o["shrink"] = True
    if hide_empty:
        o["hideEmpty"] = True
    return o


def name_box(t, x, y, w, h, size=9, stretch=False):
    """A header box holding a name or a remark: smaller type before it wraps."""
    return text(t, x, y, w, h, size=size, wrap=True, shrink=True, stretch=stretch)


def band(kind, height, objects, group=""):
    b = {"kind": kind, "height": height, "objects": objects}
    if group:
        b["group"] = group
    return b


def r1(v):
    return round(v * 10) / 10


ALL_SIZES = [9, 8.5, 8, 7.5, 7, 6.5, 6]
ROOMY_SIZES = [9, 8.5, 8, 7.5]


def fit_columns(cols, width, sizes, roomy=False):
    """The largest size (points) at which every column gets its narrowest width, with the
    columns' (x, w); the room left goes to the columns that wrap (names, remarks), by
    weight, as the others already hold their widest value. None when no size fits."""
    for size in sizes:
        mins = [col.min_mm(size, roomy) for col in cols]
        if sum(mins) > width:
            continue
        extra = width - sum(mins)
        wraps = [not any(p.one_line() for p in parts(col)) for col in cols]
        if not any(wraps):
            wraps = [True] * len(cols)
        total = sum(col.w() for col, wrap in zip(cols, wraps) if wrap)
        xs, x = [], 0.0
        for i, col in enumerate(cols):
            share = extra * col.w() / total if wraps[i] else 0
            w = r1(mins[i] + share) if i < len(cols) - 1 else r1(width - x)
            xs.append((r1(x), w))
            x = r1(x + w)
        return xs, size
    return None


def page(landscape):
    p = {"paper": "A4", "marginLeft": 10, "marginTop": 10, "marginRight": 10, "marginBottom": 10}
    if landscape:
        p["orientation"] = "landscape"
    return p


def page_footer(width, size):
    return band("pageFooter", 8, [
        text("打印时间：[DATE] [TIME]", 0, 2, width / 2, 6, size=size),
        text("第[PAGE]页 共[PAGES]页", width / 2, 2, width / 2, 6, size=size, halign="right"),
    ])


def cell_text(col):
    return "[%s]" % col.field


def slots(cols, xs, tier):
    """Where each column prints in a table row of tier mm a line: (column, x, y, w, h); a
    pair takes a line each, a single column the row's whole height."""
    lines = 2 if any(isinstance(col, Pair) for col in cols) else 1
    out = []
    for col, (x, w) in zip(cols, xs):
        if isinstance(col, Pair):
            out.append((col.top, x, 0, w, tier))
            out.append((col.bottom, x, tier, w, tier))
        else:
            out.append((col, x, 0, w, tier * lines))
    return out


def header_cells(cols, xs, size, tier):
    stacked = any(isinstance(col, Pair) for col in cols)
    return [text(col.caption, x, y, w, h, size=size, bold=True, halign="center", frame=True,
                 wrap=not stacked or h > tier, stretch=not stacked, shrink=stacked)
            for col, x, y, w, h in slots(cols, xs, tier)]


def data_cells(cols, xs, size, tier, stretch=True):
    """A table row: numbers, codes and dates on one line (smaller type when they do not fit),
    names and remarks in smaller type and then wrapped."""
    stacked = any(isinstance(col, Pair) for col in cols)
    out = []
    for col, x, y, w, h in slots(cols, xs, tier):
        align = "right" if col.is_number() else ("center" if col.fmt == CHECK else "left")
        fmt = "" if col.as_text else col.fmt
        out.append(text(cell_text(col), x, y, w, h, size=size, fmt=fmt, halign=align, frame=True,
                        wrap=not col.one_line(), stretch=stretch and not stacked, shrink=True))
    return out


def total_cells(cols, xs, size, first_caption, tier=7, count_expr="[COUNT()|记录:0]", sum_expr="[SUM(%s)|%s]"):
    stacked = any(isinstance(col, Pair) for col in cols)
    cells = []
    labelled = False
    seen_total = False
    for col, x, y, w, h in slots(cols, xs, tier):
        if col.total == "sum":
            t = sum_expr % (col.field, col.fmt or M)
            al = "right"
        elif col.total == "count":
            t = count_expr
            al = "left"
        elif not labelled and not seen_total:
            t = first_caption
            al = "center"
        else:
            t = ""
            al = "left"
        seen_total = seen_total or bool(col.total)
        labelled = labelled or t == first_caption
        cells.append(text(t, x, y, w, h, size=size, bold=True, halign=al, frame=True, stretch=not stacked,
                          shrink=True))
    return cells


def report(name, title, cols, group=None, group_caption=None, period=False, window=False):
    """A list report: title, print date, ruled table, totals, page numbers. Portrait while
    the columns fit at 8.5 points or more, else landscape. A report window with a period bar
    (period=True) prints the period its rows cover under the title; every report window
    (window=True) prints the search and the class its rows were chosen by, when there are."""
    layout = None
    # Names roomy at a readable size first, then whatever fits.
    for roomy, landscape, sizes in ((True, False, [9, 8.5]), (True, True, ROOMY_SIZES), (False, False, [9, 8.5]),
                                    (False, True, ALL_SIZES)):
        layout = fit_columns(cols, 277 if landscape else 190, sizes, roomy)
        if layout:
            break
    if not layout:
        raise SystemExit("%s: the columns do not fit the page" % name)
    xs, size = layout
    width = 277 if landscape else 190
    stacked = any(isinstance(col, Pair) for col in cols)

    head = [
        text("[firm]", 0, 0, width, 7, size=11, halign="center"),
        text(title, 0, 7, width, 10, size=16, bold=True, halign="center"),
    ]
    height = 24
    if period or window:
        head.append(text("打印日期：[DATE]", width - 50, 18, 50, 6, size=9, halign="right"))
    else:
        head.append(text("打印日期：[DATE]", 0, 18, width, 6, size=9, halign="right"))
    if period:
        head.append(text("起止时间：[period]", 0, 18, width - 50, 6, size=9))
    if window:
        # Under the period, or where it would be.
        y = 24 if period else 18
        room = width if period else width - 50
        head.append(text("查询：[search]", 0, y, room / 2, 6, size=9, shrink=True, hide_empty=True))
        head.append(text("分类：[classname]", room / 2, y, room / 2, 6, size=9, shrink=True, hide_empty=True))
        height = y + 6
    bands = [band("reportTitle", height, head)]
    tier = 5 if stacked else 7
    bands.append(band("columnHeader", 10 if stacked else 7, header_cells(cols, xs, size, tier)))
    if group:
        bands.append(band("groupHeader", 7, [
            text("%s：[%s]" % (group_caption, group), 0, 0, width, 7, size=size, bold=True, frame=True, shrink=True)],
            group))
    tier = 5 if stacked else 6
    bands.append(band("masterData", 10 if stacked else 6, data_cells(cols, xs, size, tier)))
    if group:
        bands.append(band("groupFooter", 7, total_cells(cols, xs, size, "小计", count_expr="[COUNT()|0笔]"), group))
    if any(col.total for col in cols for col in parts(col)):
        tier = 5 if stacked else 7
        bands.append(band("reportSummary", 10 if stacked else 7, total_cells(cols, xs, size, "合计", tier=tier)))
    bands.append(page_footer(width, 8))
    return {"format": "syt-report", "version": 1, "title": title, "page": page(landscape), "bands": bands}


def document(name, title, partner="往来单位", price="单价", qty="数量", amount="金额", store="仓库", money=False,
             sign=1):
    """A document slip over the t_detail lines of one document number, with the header's
    values (DocumentPrintValues): warehouses, remark, operator, the total in capitals, and
    for documents with a payment what was paid, the discount and what stays open. store=None
    for documents without a warehouse. A return (sign=-1) is stored with negative quantities
    and amounts; its slip, titled as a return, prints them as the positive figures the partner
    reads. Names and the remark print smaller before they wrap, never cut at the box's edge."""
    neg = "-" if sign < 0 else ""
    cols = [c("序号", "ROW"), c("代号", "goodsid"), c("品牌/品名", "company"), c("规格/型号", "cc"),
            c("单位", "unit"), c("厂家/产地", "spec"), c("色号", "jj"), c("等级", "color")]
    if store:
        cols.append(c(store, "store"))
    cols += [s(qty, neg + "total"), c(price, "price", M), s(amount, neg + "amount")]
    width = 190
    layout = fit_columns(cols, width, ROOMY_SIZES, True) or fit_columns(cols, width, ALL_SIZES)
    if not layout:
        raise SystemExit("%s: the columns do not fit the page" % name)
    xs, size = layout
    head = [
        text("[firm]", 0, 0, width, 7, size=12, halign="center"),
        text(title, 0, 7, width, 10, size=16, bold=True, halign="center"),
        text("单号：[bseqid]", 0, 18, 45, 6, size=9, shrink=True),
        text("日期：[fsrq|%s]" % DATE, 45, 18, 45, 6, size=9),
    ]
    # A partner's name of 40 characters still takes one line.
    if partner:
        head.append(name_box("%s：[companyinfo]" % partner, 90, 18, 100, 6))
    head.append(name_box("经办人：[name]", 0, 24, 45, 6))
    if store:
        head.append(name_box("%s：[ck]" % store, 45, 24, 45, 6))
    # The last line of the header: a long remark makes it taller.
    head.append(name_box("摘要：[zy]", 90, 24, 100, 6, stretch=True))
    bands = [band("pageHeader", 31, head)]
    bands.append(band("columnHeader", 7, header_cells(cols, xs, size, 7)))
    bands.append(band("masterData", 6, data_cells(cols, xs, size, 6)))
    summary = total_cells(cols, xs, size, "合计", count_expr="")
    summary.append(text("合计金额（大写）：[DAXIE(%shjje)]" % neg, 0, 7, width, 6, size=9, shrink=True))
    y = 13
    if money:
        summary += [
            text("结算金额：[%sjsje|0.00]" % neg, 0, y, 60, 6, size=9, shrink=True),
            text("优惠金额：[%syhje|0.00]" % neg, 65, y, 60, 6, size=9, shrink=True),
            text("未结金额：[%swjs|0.00]" % neg, 130, y, 60, 6, size=9, shrink=True),
        ]
        y += 6
    summary += [
        name_box("制单：[czy]", 0, y + 1, 60, 6),
        text("审核：", 65, y + 1, 60, 6, size=9),
        text("签收：", 130, y + 1, 60, 6, size=9),
    ]
    bands.append(band("reportSummary", y + 8, summary))
    bands.append(page_footer(width, 8))
    return {"format": "syt-report", "version": 1, "title": title, "page": page(False), "bands": bands}


def retail_slip():
    """The till's dot-matrix slip (针式票据): a continuous form of 241 x 140 mm (9.5 x 5.5 in)
    over the t_detail lines of the bill with the header's values (DocumentPrintValues), the
    gift and promotion remarks of its lines and the total in capitals."""
    cols = [c("序号", "ROW"), c("代号", "goodsid"), c("品牌/品名", "company"), c("规格/型号", "cc"),
            c("单位", "unit"), c("色号", "jj"), c("等级", "color"), s("数量", "total"), c("单价", "price", M),
            s("金额", "amount"), c("备注", "bz", weight=1.6)]
    width = 231
    layout = fit_columns(cols, width, ROOMY_SIZES, True) or fit_columns(cols, width, ALL_SIZES)
    if not layout:
        raise SystemExit("零售出库: the columns do not fit the form")
    xs, size = layout
    head = [
        text("[firm]", 0, 0, width, 6, size=11, halign="center"),
        text("零售单", 0, 6, width, 8, size=14, bold=True, halign="center"),
        text("单号：[bseqid]", 0, 15, 50, 5, size=9, shrink=True),
        text("日期：[fsrq|%s]" % DATE, 50, 15, 50, 5, size=9),
        name_box("仓库：[ck]", 100, 15, 60, 5),
        name_box("摘要：[zy]", 160, 15, 71, 5, stretch=True),
    ]
    bands = [band("pageHeader", 21, head)]
    bands.append(band("columnHeader", 6, [
        text(col.caption, x, 0, w, 6, size=size, bold=True, halign="center", frame=True, shrink=True)
        for col, (x, w) in zip(cols, xs)]))
    bands.append(band("masterData", 5, data_cells(cols, xs, size, 5)))
    bands.append(band("reportSummary", 18, total_cells(cols, xs, size, "合计", tier=6, count_expr="") + [
        text("合计金额（大写）：[DAXIE(hjje)]", 0, 6, width, 5, size=9, shrink=True),
        name_box("收银：[czy]", 0, 12, 70, 5),
        text("顾客签收：", 80, 12, 70, 5, size=9),
    ]))
    bands.append(band("pageFooter", 6, [
        text("第[PAGE]页 共[PAGES]页", 0, 1, width, 5, size=8, halign="right"),
    ]))
    p = {"paper": "Custom", "width": 241, "height": 140,
         "marginLeft": 5, "marginTop": 5, "marginRight": 5, "marginBottom": 5}
    return {"format": "syt-report", "version": 1, "title": "零售单", "page": p, "bands": bands}


# ----------------------------------------------------------------- the templates

DOCUMENTS = [
    ("购进入库", "购进入库单", dict(partner="供货单位", price="进价", money=True)),
    ("购进退货", "购进退货单", dict(partner="退回单位", price="出库价", store="退货仓库", money=True, sign=-1)),
    ("销售出库", "销售出库单", dict(partner="购货单位", price="出库单价", store="出货仓库", money=True)),
    ("销售退回", "销售退回单", dict(partner="退回单位", price="退回单价", store="退回仓库", money=True, sign=-1)),
    ("零售退回", "零售退货单", dict(partner="")),
    ("库存盈亏", "库存盘点盈亏单", dict(partner="", qty="盈亏数量", price="成本", amount="盈亏金额")),
    ("库存报溢", "库存报溢单", dict(partner="", qty="报溢数量", price="成本", amount="报溢金额")),
    ("异动入库", "其它方式入库单", dict(partner="往来单位", price="入库成本", money=True)),
    ("异动出库", "其它方式出库单", dict(partner="往来单位", price="出库价", money=True)),
    ("异动移入", "移库调拨单（移入）", dict(partner="", price="移库成本", store="移入仓库")),
    ("异动移出", "移库调拨单（移出）", dict(partner="", price="移库成本", store="移出仓库")),
    ("期初入库", "期初入库单", dict(partner="", price="成本")),
]

OPEN_BILL = [c("单据类型", "ywlx"), c("流水", "bseqid"), n("往来单位", "companyinfo"), s("票据金额", "amount"),
             s("已结算", "yjs"), s("未结算", "wjs"), c("生效日期", "fsrq", DATE), s("优惠金额", "yhje")]
LEDGER_SUMMARY = [c("代号", "companyid"), n("往来单位", "companyinfo"), s("票据金额", "amounthj"),
                  s("已结算", "yjshj"), s("未结算", "wjshj"), s("优惠金额", "yhhj")]


def ledger_detail(handler, serial):
    return [c("单据类型", "ywlx"), n("往来单位", "companyinfo"), c("票据金额", "amount", M),
            s("结算金额", "jsamount"), c("经办人", handler), c("生效日期", "fsrq", DATE), c("流水", serial),
            c("已结算", "yjs", M), c("未结算", "wjs", M), s("优惠金额", "yhje"), c("摘要", "bz")]


GOODS_SUMMARY = goods(s("数量", "sl"), s("金额", "je"))
CASH_COLS = [s("金额", "xsje"), s("现金", "xsxj"), s("银联", "xsyl"), s("充值卡", "xscz"), s("抹零优惠", "mlhj"),
             s("折扣金额", "zkhj"), s("实收", "xsss"), s("找零", "xszl"), s("客单量", "kdhj", "0")]


def detail_lines(store, qty, price, amount):
    return goods(c(store, "store"), s(qty, "total"), c(price, "price", M), s(amount, "amount"), c("备注", "bz"))


LINE_QUERY = [c("流水号", "bseqid"), c("业务类型", "ywlx")] + goods(
    c("价格", "price", M), s("数量", "total"), s("金额", "amount"), c("往来单位", "companyinfo"),
    c("仓库", "store"), c("经办人", "name"), c("生效时间", "fsrq", DATE), c("备注", "bz"))

REPORTS = [
    # name (file), title, columns[, group column, group caption]
    ("用户信息", "员工信息表", [c("部门", "bm"), c("用户编号", "userbh"), n("姓名", "name"), c("性别", "sex"),
                          c("年龄", "age"), c("身份证", "sfz"), c("出生日期", "csrq", DATE), c("职务", "zw"),
                          c("工资", "jbgz", M), c("津贴", "jt", M), c("上岗日期", "sgrq", DATE), c("备注", "bz")]),
    ("用户联络信息", "员工联系表", [c("代号", "userid"), c("办公电话", "bgdh"), c("传真电话", "czdh"),
                            c("移动电话", "yddh"), c("住宅电话", "zzdh"), c("电子邮件", "email"), c("学历", "xl"),
                            c("毕业院校", "byyx"), c("备注", "bz")]),
    ("商品信息", "商品信息表", [c("分类", "class"), c("自编码", "zbtm"), n("品牌/品名", "company"), c("规格/型号", "cc"),
                          c("单位", "unit"), c("厂家/产地", "spec"), c("色号", "jj"), c("等级", "color"),
                          c("奖金提成", "jjtc", "0.##"), c("上限", "kcsx", M), c("下限", "kcxx", M),
                          c("积分", "dpjfqy", CHECK), c("禁入", "spjr", CHECK), c("禁销", "spjx", CHECK),
                          c("负库存", "fkc", CHECK), c("参考进价", "ckjj", M), c("参考售价", "cksj", M),
                          c("货架编号", "gtbh"), c("备注", "bz")]),
    ("库存分布", "库存分布", [n("仓库", "store")] + goods(s("数量", "total"), c("成本", "price", M),
                                                   s("金额", "amount"), c("备注", "bz"))),
    ("库存分类查询", "库存分类查询", [n("分类项目", "storeclass"), s("数量", "totalhj"), s("金额", "amounthj")]),
    ("客户信息", "客户信息表", [c("分类", "khmc"), c("代号", "companyid"), n("单位名称", "companyinfo"),
                          c("地址", "address"), c("开户银行", "khh"), c("账号", "zh"), c("开户名称", "khxm"),
                          c("税号", "sh"), c("省份", "sf"), c("备注", "bz")]),
    ("客户联系信息", "客户联系表", [c("代号", "companyid"), n("单位名称", "companyinfo"), c("联系人", "name"),
                            c("地址", "address"), c("省份", "sf"), c("备注", "bz")]),
    ("价格信息表", "价格信息表", [c("商品代号", "goodsid"), n("价格策略", "jgcl"), c("价格", "price", M),
                           c("备注", "bz")]),
    ("单据目录", "单据目录", [c("流水号", "bseqid"), c("业务类型", "ywlx"), n("往来单位", "companyinfo"),
                        s("金额", "amount"), s("现金", "xjje"), s("银联", "ylje"), s("充值卡", "czje"),
                        c("整单折扣", "zdzk", M), s("折扣金额", "zkje"), s("抹零优惠", "mlje"), s("实收", "ssje"),
                        s("找零", "zlje"), c("仓库", "store"), c("经办人", "name"), c("卡号", "card"),
                        c("生效时间", "fsrq", DATE), c("备注", "bz")]),
    ("钱箱款出入历史", "钱箱款出入历史", [n("发生日期", "fsrq"), s("本次收益", "amountsy"), c("上次结余", "scjy", M),
                              s("操作金额", "amountck"), c("钱箱余款", "bcjy", M), c("截止流水", "jzbseqid"),
                              c("备注", "bz"), c("ID", "userid")]),
    ("库存状况", "库存状况", [n("分类", "class")] + goods(s("数量", "total"), c("成本", "price", M),
                                                  s("金额", "amount"), c("备注", "bz"))),
    ("应付结算", "应付结算", OPEN_BILL),
    ("应收结算", "应收结算", OPEN_BILL),
    ("账户管理", "账户管理", [Col("账户名称", "yhname", "", "count"), s("期初金额", "qcje"), s("收入", "sr"),
                        s("支出", "zc"), s("余额", "amount"), c("摘要", "bz")]),
    ("收支明细一览", "收支明细一览", [c("收支项目", "szxm"), c("代号", "companyid"), n("往来单位", "companyinfo"),
                            s("票据金额", "amount"), s("优惠金额", "yhje"), s("收入", "sr"), c("收入账户", "srzh"),
                            s("支出", "zc"), c("支出账户", "zczh"), c("流水", "jsbseqid"),
                            c("经办人", "t_jbr.name"), c("生效日期", "fsrq", DATE), c("摘要", "bz")],
     "szlb", "收支类别"),
    ("应付汇总", "应付汇总", LEDGER_SUMMARY),
    ("应收汇总", "应收汇总", LEDGER_SUMMARY),
    ("应付明细", "应付明细", ledger_detail("t_jbr.name", "jsbseqid")),
    ("应收明细", "应收明细", ledger_detail("jbrname", "bseqid")),
    ("客户结算汇总", "客户结算汇总", [c("代号", "companyid"), n("往来单位", "companyinfo"), s("应付金额", "amountyf"),
                            s("已结算(应付)", "yfyjs"), s("未结算(应付)", "yfwjs"), s("应收金额", "amountys"),
                            s("已结算(应收)", "ysyjs"), s("未结算(应收)", "yswjs"), c("摘要", "bz")]),
    ("客户结算明细", "客户结算明细", [c("单据类型", "ywlx"), c("代号", "companyid"), n("往来单位", "companyinfo"),
                            c("票据金额", "amount", M), s("优惠金额", "yhje"), s("结算金额", "jsamount"),
                            c("经办人", "t_jbr.name"), c("生效日期", "fsrq", DATE), c("流水", "jsbseqid"),
                            c("已结算", "yjs", M), c("未结算", "wjs", M), c("摘要", "bz")]),
    ("采购排行", "采购进货排行", goods(s("数量", "sl"), s("金额", "je"), c("最低进价", "zdjj", M),
                                 c("最高进价", "zgjj", M))),
    ("供应商采购汇总", "供应商采购汇总", [c("代号", "companyid"), n("供应商名称", "companyinfo"),
                              s("采购数量", "cgsl"), s("采购金额", "cgje")]),
    ("经办人采购汇总", "经办人采购汇总", [c("代号", "userid"), c("经办人", "name"), s("数量", "cgsl"),
                              s("金额", "cgje")]),
    ("采购明细", "采购明细", goods(c("存放仓库", "store"), s("数量", "total"), c("进价", "price", M),
                               s("金额", "amount"), c("供应商", "companyinfo"), c("流水号", "bseqid"),
                               c("生效日期", "fsrq", DATE), c("备注", "bz"))),
    ("采购调价汇总", "采购调价汇总", GOODS_SUMMARY),
    ("采购调价明细", "采购调价明细", [c("代号", "goodsid"), c("品牌/品名", "company"), c("厂家/产地", "spec"),
                            c("规格/型号", "cc"), c("色号", "jj"), c("等级", "color"), c("单位", "unit"),
                            c("仓库", "store"), s("数量", "total"), c("差价", "price", M), s("金额", "amount"),
                            c("备注", "bz")]),
    ("收银员汇总", "收银员汇总", [c("代号", "userid"), c("收银员", "name"), s("数量", "cgsl"), s("金额", "cgje"),
                           s("毛利", "xsml"), c("毛利率", "xsmll", PCT), s("奖金提成", "xsjj")]),
    ("促销员汇总", "促销员汇总", [c("代号", "userid"), c("促销员", "name"), s("数量", "cgsl"), s("金额", "cgje"),
                           s("奖金提成", "xsjj"), s("毛利", "xsml"), c("毛利率", "xsmll", PCT)]),
    ("收银日汇总", "收银日汇总", [Col("日期", "fsrq", DATE, "count")] + CASH_COLS),
    ("收银员收银汇总", "收银员收银汇总", [c("代号", "userid"), c("收银员", "name")] + CASH_COLS),
    ("零售出库排行", "零售出库排行", goods(s("数量", "sl"), s("金额", "je"), s("毛利", "xsml"),
                                   c("毛利率", "xsmll", PCT), s("奖金提成", "xsjj"), c("最低售价", "zdjj", M),
                                   c("最高售价", "zgjj", M))),
    ("零售日汇总", "零售日汇总", [Col("销售日期", "fsrq", DATE, "count"), s("数量", "xssl"), s("金额", "xsje"),
                           s("毛利", "xsml"), c("毛利率", "xsmll", PCT), s("成本", "xscb"), s("奖金提成", "xstc")]),
    ("零售出库明细", "零售出库明细", goods(s("数量", "total"), c("单价", "price", M), s("金额", "amount"),
                                   s("毛利", "ml"), c("毛利率", "mll", PCT), s("奖金提成", "jjtc"),
                                   c("仓库", "store"), c("采购单位", "companyinfo"), c("流水号", "bseqid"),
                                   c("生效日期", "fsrq", DATE), c("备注", "bz"))),
    ("零售分类汇总", "零售分类汇总", [n("分类项目", "saleclass"), c("单位", "unit"), s("数量", "sl"), s("金额", "je"),
                            s("毛利", "xsml"), c("毛利率", "xsmll", PCT), c("最低售价", "zdjj", M),
                            c("最高售价", "zgjj", M)]),
    ("销售分类汇总", "销售分类汇总", [n("分类项目", "saleclass"), c("单位", "unit"), s("数量", "sl"), s("金额", "je"),
                            s("毛利", "xsml"), c("毛利率", "xsmll", PCT), c("最低售价", "zdjj", M),
                            c("最高售价", "zgjj", M)]),
    ("销售排行", "销售出库排行", goods(s("数量", "sl"), s("金额", "je"), s("毛利", "xsml"),
                                 c("毛利率", "xsmll", PCT), c("最低售价", "zdjj", M), c("最高售价", "zgjj", M))),
    ("客户销售汇总", "客户销售汇总", [c("代号", "companyid"), n("客户名称", "companyinfo"), s("数量", "xssl"),
                            s("金额", "xsje"), s("毛利", "xsml"), s("成本", "xscb")]),
    ("日统计汇总", "销售出库日汇总", [Col("销售日期", "fsrq", DATE, "count"), s("数量", "xssl"), s("金额", "xsje"),
                             s("毛利", "xsml"), c("毛利率", "xsmll", PCT), s("成本", "xscb")]),
    ("经办人销售汇总", "经办人销售汇总", [c("代号", "userid"), c("经办人", "name"), s("数量", "cgsl"),
                              s("金额", "cgje"), s("毛利", "xsml")]),
    ("销售明细", "销售出库明细", [c("代号", "goodsid"), c("品牌/品名", "company"), c("单位", "unit"),
                            c("厂家/产地", "spec"), c("规格/型号", "cc"), c("色号", "jj"), c("等级", "color"),
                            s("数量", "total"), c("单价", "price", M), s("金额", "amount"), s("毛利", "ml"),
                            c("毛利率", "mll", PCT), c("仓库", "store"), c("采购单位", "companyinfo"),
                            c("流水号", "bseqid"), c("生效日期", "fsrq", DATE), c("备注", "bz")]),
    ("单据明细", "单据明细", LINE_QUERY),
    ("商品跟踪", "商品跟踪", LINE_QUERY, "ywlx", "业务类型"),
    # Twenty figures a goods: each quantity over its amount, each margin over its rate.
    ("进销存汇总", "进销存汇总", [n("代号", "goodsid")] + goods()[1:] + [
        Pair(s("当前库存", "total"), s("库存金额", "amount")), Pair(s("期初库存", "totalqc"), s("期初金额", "amountqc")),
        Pair(s("采购数量", "totalcg"), s("采购金额", "amountcg")), Pair(s("零售数量", "totalls"), s("零售金额", "amountls")),
        Pair(s("销售数量", "totalxs"), s("销售金额", "amountxs")), Pair(s("报溢数量", "totalby"), s("报溢金额", "amountby")),
        Pair(s("盈亏数量", "totalyk"), s("盈亏金额", "amountyk")), Pair(s("异动数量", "totalyd"), s("异动金额", "amountyd")),
        Pair(s("零售毛利", "lsml"), c("零售毛利率", "lsmll", M)), Pair(s("销售毛利", "ml"), c("销售毛利率", "mll", PCT))]),
    ("价格查询", "价格查询", [n("代号", "goodsid")] + goods()[1:] + [c("价格策略", "jgcl"), c("价格", "price", M),
                                                         c("备注", "bz")]),
    ("盈亏汇总", "盈亏汇总", GOODS_SUMMARY),
    ("报溢汇总", "报溢汇总", GOODS_SUMMARY),
    ("盘点明细", "盘点明细", detail_lines("盘点仓库", "数量", "盘点成本", "盈亏金额")),
    ("报溢明细", "报溢明细", detail_lines("仓库", "数量", "报溢成本", "报溢金额")),
    ("移库调拨汇总", "移库调拨汇总", GOODS_SUMMARY),
    ("其它方式入库汇总", "其它方式入库汇总", GOODS_SUMMARY),
    ("其它方式出库汇总", "其它方式出库汇总", GOODS_SUMMARY),
    ("移库调拨明细", "移库调拨明细", detail_lines("仓库", "数量", "移库成本", "金额")),
    ("其它方式入库明细", "其它方式入库明细", detail_lines("仓库", "入库数量", "入库成本", "入库金额")),
    ("其它方式出库明细", "其它方式出库明细", detail_lines("出库仓库", "数量", "出库价", "出库金额")),
    ("商品导入信息", "商品导入表", [c("分类", "class"), c("品牌/品名", "company"), c("规格/型号", "cc"),
                            n("厂家/产地", "spec"), c("色号", "jj"), c("等级", "color"), c("单位", "unit"),
                            c("进价", "price", M), c("数量", "total", M), c("零售价", "lsj", M), c("会员价", "hyj", M),
                            c("批发价", "pfj", M), c("奖金提成", "jjtc", M), c("上限", "kcsx", M),
                            c("下限", "kcxx", M), c("积分", "dpjf", M), c("启用积分", "dpjfqy", CHECK),
                            c("货架编号", "gtbh"), c("条码", "tm"), c("自编条码", "zbtm"), c("备注", "bz")]),
    ("会员导入信息", "会员导入表", [c("等级", "hydj"), c("卡号", "card"), n("会员", "member"), c("性别", "sex"),
                            c("年龄", "age"), c("消费次数", "xfcs", "0"), c("积分", "jf", M),
                            c("已兑积分", "ydjf", M), c("电子钱包", "dzqb", M), c("充值次数", "czcs", "0"),
                            c("手机", "sj"), c("电话", "dh"), c("出生日期", "csrq", DATE), c("身份证", "sfz"),
                            c("地址", "address"), c("建档日期", "jdrq", DATE), c("备注", "bz")]),
    ("客户导入信息", "客户导入表", [n("单位名称", "company"), c("联系人", "name"), c("地址", "address"),
                            c("开户银行", "khh"), c("账号", "zh"), c("开户名称", "khmc"), c("税号", "sh"),
                            c("省份", "sf"), c("办公电话", "bgdh"), c("传真电话", "czdh"), c("移动电话", "yddh"),
                            c("住宅电话", "zzdh"), c("电邮", "email"), c("备注", "bz")]),
    ("员工考勤", "员工考勤", [Col("工作日期", "gzrq", DATE, "count"), c("编号", "userbh"), c("员工", "name"),
                        c("早班上班", "swsb"), c("早班下班", "swxb"), c("中午上班", "zwsb"), c("中午下班", "zwxb"),
                        c("下午上班", "xwsb"), c("下午下班", "xwxb"), s("迟到", "cd", "0"), s("早退", "zt", "0")]),
    ("加班报表", "加班报表", [Col("加班日期", "gzrq", DATE, "count"), c("编号", "userbh"), c("员工", "name"),
                        s("加班时间(H)", "jbsj", "0.##"), c("加班原因", "jbyy"), c("批准人", "pzr")]),
    ("请假报表", "请假报表", [Col("请假日期", "gzrq", DATE, "count"), c("编号", "userbh"), c("员工", "name"),
                        s("请假时间(H)", "qjsj", "0.##"), c("请假原因", "qjyy"), c("批准人", "pzr")]),
    ("日程安排", "日程安排", [Col("提醒时间", "txtime", "", "count", 1.8), c("日程安排", "bz", weight=5),
                        tick("每日提醒", "mrtext")]),
]


def member_reports():
    """The member screens' lists and reports: cards, levels, the tracking log, consumption."""
    return [
        ("会员信息", "会员信息", [c("等级", "hydj"), c("卡号", "card"), n("会员", "member"), c("性别", "sex"),
                            c("年龄", "age"), c("消费次数", "xfcs", "0"), c("积分", "jf", M), c("已兑积分", "ydjf", M),
                            c("电子钱包", "dzqb", M), c("充值次数", "czcs", "0"), c("手机", "sj"), c("电话", "dh"),
                            c("出生日期", "csrq", DATE), c("身份证", "sfz"), c("地址", "address"),
                            c("建档日期", "jdrq", DATE), c("停用", "ty", CHECK), c("备注", "bz")]),
        ("会员等级", "会员等级", [n("会员等级", "hydj"), c("等级积分", "djjf", M), c("等级折扣", "djzk", "0"),
                            c("启用折扣", "zkqy", CHECK), c("备注", "bz")]),
        ("会员跟踪", "会员跟踪", [c("发生日期", "fsrq", DATE), c("卡号", "card"), n("会员", "member"),
                            c("操作内容", "cznr"), s("金额", "amount"), s("积分", "xfjf"), s("电子钱包", "xfqb"),
                            c("经办人", "name"), c("礼品", "dhzp"), c("兑换数量", "total", M), c("新卡", "xcard"),
                            c("备注", "bz")]),
        ("会员消费汇总", "会员消费汇总", [n("卡号", "card"), c("代号", "memberid"), c("会员", "member"),
                                s("数量", "xssl"), s("金额", "xsje"), s("毛利", "xsml"), c("毛利率", "xsmll", PCT),
                                s("成本", "xscb"), s("奖金提成", "xsjj")]),
        ("会员消费明细", "会员消费明细", [c("会员", "member")] + goods(
            s("数量", "total"), c("单价", "price", M), s("金额", "amount"), s("毛利", "ml"), c("毛利率", "mll", PCT),
            c("奖金提成", "jjtc", M), c("生效日期", "fsrq", DATE), c("备注", "bz"))),
    ]

# The summary and detail reports of the report window, whose period bar chooses the rows:
# the window hands their templates the value [period].
PERIOD_REPORTS = {
    "收支明细一览", "应付汇总", "应收汇总", "应付明细", "应收明细", "客户结算明细",
    "采购排行", "供应商采购汇总", "经办人采购汇总", "采购明细", "采购调价汇总", "采购调价明细",
    "收银员汇总", "促销员汇总", "收银日汇总", "收银员收银汇总", "零售出库排行", "零售日汇总", "零售出库明细",
    "零售分类汇总", "销售分类汇总", "销售排行", "客户销售汇总", "日统计汇总", "经办人销售汇总", "销售明细",
    "单据明细", "商品跟踪", "盈亏汇总", "报溢汇总", "盘点明细", "报溢明细",
    "移库调拨汇总", "其它方式入库汇总", "其它方式出库汇总", "移库调拨明细", "其它方式入库明细", "其它方式出库明细",
    "会员消费汇总", "会员消费明细", "会员跟踪", "单据目录", "钱箱款出入历史",
}

# Report windows without a period bar: they too hand [search] and [classname].
REPORT_WINDOWS = PERIOD_REPORTS | {"客户结算汇总", "进销存汇总", "价格查询", "日程安排"}

# ----------------------------------------------------------------- writing, as the program writes

def num(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, int) or (isinstance(v, float) and v.is_integer()):
        return str(int(v))
    return repr(float(v))


def dump(v, ind=""):
    inner = ind + "    "
    if isinstance(v, dict):
        items = sorted(v.items())
        return "{\n" + ",\n".join(inner + json.dumps(k, ensure_ascii=False) + ": " + dump(x, inner)
                                  for k, x in items) + "\n" + ind + "}"
    if isinstance(v, list):
        if not v:
            return "[\n" + ind + "]"
        return "[\n" + ",\n".join(inner + dump(x, inner) for x in v) + "\n" + ind + "]"
    if isinstance(v, str):
        return json.dumps(v, ensure_ascii=False)
    return num(v)


def orders_and_adjustment():
    """The orders, which have no warehouse and no money, with the captions of their screens;
    the purchase price adjustment with its supplier, the warehouse of each line and what was
    paid (a reduction prints what was refunded as a negative amount)."""
    return {
        "采购订单": document("采购订单", "采购订单", partner="供货单位", qty="订购数量", price="订购单价", store=None),
        "销售订单": document("销售订单", "销售订单", partner="订货单位", qty="预订数量", price="预订单价", store=None),
        "购进调价": document("购进调价", "购进调价单", partner="供货单位", qty="采购数量", price="差价", amount="金额",
                             money=True),
    }


def all_templates():
    out = {}
    for name, title, kw in DOCUMENTS:
        out[name] = document(name, title, **kw)
    out.update(orders_and_adjustment())
    out["零售出库"] = retail_slip()
    for entry in REPORTS + member_reports():
        name, title, cols = entry[:3]
        group = entry[3] if len(entry) > 3 else None
        caption = entry[4] if len(entry) > 4 else None
        for col in cols:
            for part in parts(col):
                part.stamp = part.field in STAMPS.get(name, ())
        out[name] = report(name, title, cols, group, caption, period=name in PERIOD_REPORTS,
                           window=name in REPORT_WINDOWS)
    unknown = REPORT_WINDOWS - set(out)
    if unknown:
        raise SystemExit("no such report: " + " ".join(sorted(unknown)))
    return out


def main():
    check = "--check" in sys.argv
    os.makedirs(OUT, exist_ok=True)
    stale = []
    for name, t in sorted(all_templates().items()):
        data = (dump(t) + "\n").encode("utf-8")
        path = os.path.join(OUT, name + ".frf")
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old != data:
            stale.append(name)
            if not check:
                with open(path, "wb") as f:
                    f.write(data)
    if check and stale:
        print("out of date: " + " ".join(stale))
        return 1
    print("%d templates%s" % (len(all_templates()), ", %d written" % len(stale) if not check else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
