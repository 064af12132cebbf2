#!/usr/bin/python3
"""Writes the workbooks the import tests read, into tests/fixtures/import/: filled goods,
member and customer workbooks as a spreadsheet program saves them (.xls through xlwt, .xlsx
through xlsxwriter, and one .xlsx written by hand the way other programs lay it out:
prefixed namespaces, inline strings, phonetic runs, cells without references), and a few
damaged ones (truncated, random bytes, bytes changed inside the workbook). Needs
python3-xlwt and python3-xlsxwriter; run it when the fixtures must change and commit them."""

import datetime
import os
import random
import zipfile

import xlsxwriter
import xlwt

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "import")

GOODS = ["分类", "厂家产地", "规格", "等级", "色号", "品牌品名", "单位", "进价", "数量", "零售价",
         "会员价", "批发价", "奖金提成", "上限", "下限", "积分", "启用积分", "货架编号", "条码",
         "自编条码", "备注"]
GOODS_ROWS = [
    ["抛光砖", "佛山", "800x800", "优等品", "A01", "金雅陶", "片", 35.5, 100, 58, 52, 45, 1.5, 500, 10, 2, "是",
     "H-01", 6901234567890, "ZB001", "客厅"],
    None,  # a blank row: it is staged too
    ["木地板", "南浔", "1210x165", "一等品", "", "林之语", "块", "28", 50, 88, 80, None, 0, 0, 0, 0, "否",
     None, "6907654321", None, None],
]
MEMBERS = ["等级", "卡号", "会员", "性别", "年龄", "消费次数", "积分", "已兑积分", "电子钱包", "充值次数",
           "手机", "电话", "出生日期", "身份证", "地址", "建档日期", "备注"]
MEMBER_ROWS = [
    ["金卡", 8001, "张三", "男", 35, 3, 120.5, 20, 300, 2, 13800138000, "0757-1234567",
     datetime.date(1989, 5, 17), "440602198905170011", "佛山市禅城区", "2023/5/6", "老客户"],
    ["银卡", "8002", "李四", "女", None, None, None, None, None, None, None, None, None, None, None, None, None],
]
CUSTOMERS = ["单位名称", "联系人", "地址", "开户银行", "账号", "开户名称", "税号", "省份", "办公电话",
             "传真电话", "移动电话", "住宅电话", "电邮", "备注"]
CUSTOMER_ROWS = [
    ["恒达装饰公司", "王五", "广州市天河区", "工商银行", 6222020200001234, "恒达装饰", "91440101MA5XXXX",
     "广东", "020-88886666", "020-88886667", 13900139000, None, "hd@example.com", "月结"],
    ["顺发建材店", "赵六", None, None, None, None, None, "广西", None, None, "13700137000", None, None, None],
]


def xls(name, sheet, headers, rows):
    wb = xlwt.Workbook(encoding="utf-8")
    wb.add_sheet("说明").write(0, 0, "这一页不导入")  # a sheet before the one read
    ws = wb.add_sheet(sheet)
    date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    for c, h in enumerate(headers):
        ws.write(0, c, h)
    for r, row in enumerate(rows, start=1):
        if row is None:
            continue
        for c, v in enumerate(row):
            if v is None:
                continue
            if isinstance(v, datetime.date):
                ws.write(r, c, v, date)
            else:
                ws.write(r, c, v)
    path = os.path.join(OUT, name)
    wb.save(path)
    return path


def xlsx(name, sheet, headers, rows):
    path = os.path.join(OUT, name)
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet(sheet)
    date = wb.add_format({"num_format": "yyyy\"年\"m\"月\"d\"日\""})
    # Columns in another order than the template, and one the import does not know.
    order = list(reversed(range(len(headers))))
    for out, c in enumerate(order):
        ws.write_string(0, out, headers[c])
    ws.write_string(0, len(headers), "多余的列")
    for r, row in enumerate(rows, start=1):
        if row is None:
            continue
        for out, c in enumerate(order):
            v = row[c]
            if v is None:
                continue
            if isinstance(v, datetime.date):
                ws.write_datetime(r, out, datetime.datetime(v.year, v.month, v.day), date)
            elif isinstance(v, str):
                ws.write_string(r, out, v)
            else:
                ws.write_number(r, out, v)
        ws.write_string(r, len(headers), "忽略")
    wb.close()
    return path


def formulas():
    """Goods whose prices are formulas with stored results and a check box cell for 启用积分.
    (A formula without a stored result is refused; the tests write that one themselves.)"""
    path = os.path.join(OUT, "goods-formulas.xlsx")
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("商品导入")
    for c, h in enumerate(GOODS):
        ws.write_string(0, c, h)
    ws.write_string(1, GOODS.index("品牌品名"), "公式砖")
    ws.write_number(1, GOODS.index("进价"), 20)
    ws.write_formula(1, GOODS.index("零售价"), "=H2*1.5", None, 30)
    ws.write_formula(1, GOODS.index("会员价"), "=J2-2", None, 28)
    ws.write_boolean(1, GOODS.index("启用积分"), True)
    ws.write_formula(1, GOODS.index("备注"), '="备"&"注"', None, "备注")
    wb.close()


def handwritten():
    """Members laid out as other programs write them: prefixed namespaces, inline and rich
    strings with phonetic runs, cells and rows without references, dates as styled serials
    of the 1904 system."""
    path = os.path.join(OUT, "members-handwritten.xlsx")
    ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    content_types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                     '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                     '<Default Extension="xml" ContentType="application/xml"/></Types>')
    root_rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                 '<Relationship Id="rId1" Type="%s/officeDocument" Target="book/wb.xml"/></Relationships>' % rel)
    wb_rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="s1" Type="%s/worksheet" Target="sheets/first.xml"/>'
               '<Relationship Id="s2" Type="%s/worksheet" Target="/book/sheets/second.xml"/>'
               '<Relationship Id="st" Type="%s/styles" Target="style.xml"/>'
               '<Relationship Id="ss" Type="%s/sharedStrings" Target="strings.xml"/></Relationships>' % (rel, rel, rel, rel))
    workbook = ('<?xml version="1.0" encoding="UTF-8"?><x:workbook xmlns:x="%s" xmlns:r="%s"><x:workbookPr date1904="1"/>'
                '<x:sheets><x:sheet name="其它" sheetId="1" r:id="s1"/><x:sheet name=" 会员导入 " sheetId="2" r:id="s2"/>'
                '</x:sheets></x:workbook>' % (ns, rel))
    styles = ('<?xml version="1.0" encoding="UTF-8"?><x:styleSheet xmlns:x="%s"><x:numFmts count="1">'
              '<x:numFmt numFmtId="170" formatCode="[$-804]yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/></x:numFmts>'
              '<x:cellXfs count="3"><x:xf numFmtId="0"/><x:xf numFmtId="170"/><x:xf numFmtId="14"/></x:cellXfs>'
              '</x:styleSheet>' % ns)
    headers = MEMBERS
    strings = ('<?xml version="1.0" encoding="UTF-8"?><x:sst xmlns:x="%s">' % ns +
               "".join("<x:si><x:t>%s</x:t></x:si>" % h for h in headers) +
               '<x:si><x:r><x:t>王</x:t></x:r><x:r><x:rPr/><x:t>小明</x:t></x:r><x:rPh sb="0" eb="1"><x:t>ワン</x:t></x:rPh></x:si>'
               '</x:sst>')
    first = '<?xml version="1.0" encoding="UTF-8"?><x:worksheet xmlns:x="%s"><x:sheetData/></x:worksheet>' % ns
    head = "".join('<x:c t="s"><x:v>%d</x:v></x:c>' % i for i in range(len(headers)))

    def inline(text):
        return '<x:c t="inlineStr"><x:is><x:t xml:space="preserve">%s</x:t></x:is></x:c>' % text

    # 1904 system: 1989-05-17 is serial 31183, 2023-05-06 is 43590.
    row2 = (inline("铂金卡") + inline(" 9001 ") + '<x:c t="s"><x:v>%d</x:v></x:c>' % len(headers) + inline("男") +
            '<x:c><x:v>40</x:v></x:c>' * 2 + '<x:c><x:v>12.25</x:v></x:c>' * 3 + '<x:c><x:v>1</x:v></x:c>' +
            '<x:c><x:v>13600136000</x:v></x:c>' + inline("") +
            '<x:c s="1"><x:v>31183</x:v></x:c>' + inline("440602198905170022") + inline("深圳") +
            '<x:c s="2"><x:v>43590.5</x:v></x:c>')
    second = ('<?xml version="1.0" encoding="UTF-8"?><x:worksheet xmlns:x="%s"><x:dimension ref="A1:Q9"/><x:sheetData>'
              '<x:row>%s</x:row><x:row r="2" spans="1:17">%s</x:row><x:row r="4"><x:c r="C4" s="0"/></x:row>'
              '</x:sheetData></x:worksheet>' % (ns, head, row2))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for n, data in [("[Content_Types].xml", content_types), ("_rels/.rels", root_rels),
                        ("book/_rels/wb.xml.rels", wb_rels), ("book/wb.xml", workbook), ("book/style.xml", styles),
                        ("book/strings.xml", strings), ("book/sheets/first.xml", first),
                        ("book/sheets/second.xml", second)]:
            info = zipfile.ZipInfo(n, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


def damaged(goods_xls, goods_xlsx):
    rnd = random.Random(25)
    with open(goods_xls, "rb") as f:
        xls_bytes = f.read()
    with open(goods_xlsx, "rb") as f:
        xlsx_bytes = f.read()
    samples = {
        "bad-truncated.xls": xls_bytes[: len(xls_bytes) // 2],
        "bad-truncated.xlsx": xlsx_bytes[: len(xlsx_bytes) * 2 // 3],
        "bad-random.xls": bytes(rnd.getrandbits(8) for _ in range(4096)),
        "bad-text.xlsx": "分类,品牌品名\n瓷砖,金雅陶\n".encode("utf-8"),
    }
    flipped = bytearray(xls_bytes)
    for _ in range(64):
        i = rnd.randrange(512, len(flipped))
        flipped[i] = rnd.getrandbits(8)
    samples["bad-flipped.xls"] = bytes(flipped)
    flipped = bytearray(xlsx_bytes)
    for _ in range(16):
        i = rnd.randrange(64, len(flipped))
        flipped[i] = rnd.getrandbits(8)
    samples["bad-flipped.xlsx"] = bytes(flipped)
    for name, data in samples.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    goods_xls = xls("goods.xls", "商品导入", GOODS, GOODS_ROWS)
    goods_xlsx = xlsx("goods.xlsx", "商品导入", GOODS, GOODS_ROWS)
    xls("members.xls", "会员导入", MEMBERS, MEMBER_ROWS)
    xlsx("members.xlsx", "会员导入", MEMBERS, MEMBER_ROWS)
    xls("customers.xls", "客户导入", CUSTOMERS, CUSTOMER_ROWS)
    xlsx("customers.xlsx", "客户导入", CUSTOMERS, CUSTOMER_ROWS)
    formulas()
    handwritten()
    damaged(goods_xls, goods_xlsx)


if __name__ == "__main__":
    main()
