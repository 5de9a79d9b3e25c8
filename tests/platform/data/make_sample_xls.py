#!/usr/bin/python3
# Writes sample.xls, the BIFF8 workbook the spreadsheet reader is tested on (Debian's python3-xlwt):
# sheet "检测结果" with a title row, a header row with a blank cell, texts, numbers, a date and a date-time;
# sheet "第二页" with one more record.
import datetime
import xlwt

book = xlwt.Workbook(encoding="utf-8")
s1 = book.add_sheet("检测结果")
date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
time_style = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
s1.write(0, 0, "农药残留检测")
for c, name in enumerate(["样品编号", "样品名称", "", "抑制率", "检测日期"]):
    if name:
        s1.write(1, c, name)
s1.write(2, 0, "S001")
s1.write(2, 1, "青菜")
s1.write(2, 2, 1.5)
s1.write(2, 3, datetime.date(2026, 3, 7), date_style)
s1.write(3, 0, "")
s1.write(3, 1, "skipped: first cell blank")
s1.write(4, 0, "S002")
s1.write(4, 2, 0.1 + 0.2)
s1.write(4, 3, datetime.datetime(2026, 3, 7, 8, 30, 5), time_style)
s2 = book.add_sheet("第二页")
s2.write(1, 0, "ignored header")
s2.write(2, 0, "S003")
s2.write(2, 1, "白菜")
book.save("sample.xls")
