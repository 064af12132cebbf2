#!/usr/bin/python3
"""Writes the blank import workbooks resources/doc/商品导入.xls, 会员导入.xls and 客户导入.xls:
one sheet named like the workbook with the column headers the import reads in its first
row. Columns that hold codes (barcodes, card and phone numbers) are formatted as text, so
that a spreadsheet program keeps their digits; date columns are formatted as dates.
Run it after changing the headers (core/admin/import.cpp) and commit the files; it needs
python3-xlwt (Debian's /usr/bin/python3)."""

import os
import xlwt

GOODS = ["分类", "厂家产地", "规格", "等级", "色号", "品牌品名", "单位", "进价", "数量", "零售价",
         "会员价", "批发价", "奖金提成", "上限", "下限", "积分", "启用积分", "货架编号", "条码",
         "自编条码", "备注"]
MEMBERS = ["等级", "卡号", "会员", "性别", "年龄", "消费次数", "积分", "已兑积分", "电子钱包", "充值次数",
           "手机", "电话", "出生日期", "身份证", "地址", "建档日期", "备注"]
CUSTOMERS = ["单位名称", "联系人", "地址", "开户银行", "账号", "开户名称", "税号", "省份", "办公电话",
             "传真电话", "移动电话", "住宅电话", "电邮", "备注"]

TEXT_CODES = {"条码", "自编条码", "货架编号", "卡号", "手机", "电话", "身份证", "账号", "税号", "办公电话",
              "传真电话", "移动电话", "住宅电话"}
DATES = {"出生日期", "建档日期"}


def write(path, sheet, headers):
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet(sheet)
    head = xlwt.easyxf("font: bold on; pattern: pattern solid, fore_colour light_turquoise; align: horiz center",
                       num_format_str="@")
    text = xlwt.easyxf(num_format_str="@")
    date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    for c, h in enumerate(headers):
        ws.write(0, c, h, head)
        ws.col(c).width = 256 * max(10, 2 * len(h) + 4)
        style = text if h in TEXT_CODES else date if h in DATES else None
        if style is not None:
            ws.col(c).set_style(style)
    ws.set_panes_frozen(True)
    ws.set_horz_split_pos(1)
    wb.save(path)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "doc")
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "商品导入.xls"), "商品导入", GOODS)
    write(os.path.join(out, "会员导入.xls"), "会员导入", MEMBERS)
    write(os.path.join(out, "客户导入.xls"), "客户导入", CUSTOMERS)


if __name__ == "__main__":
    main()
