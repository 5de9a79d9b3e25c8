#!/usr/bin/python3
# Writes the workbooks that other programs save, for the reader's tests: one and the same small workbook in the
# 1904 date system, saved by openpyxl (producer-openpyxl.xlsx), xlwt (producer-xlwt.xls), LibreOffice Calc
# (producer-libreoffice.xlsx, producer-libreoffice.xls as Excel 97) and, as Excel 95, which LibreOffice no longer
# writes, by Gnumeric (producer-gnumeric95.xls, from LibreOffice's Excel 97 file; its texts in English, as
# Gnumeric's Excel 95 files keep Chinese texts in a form no reader can tell apart).
# Made with Debian's python3-openpyxl, python3-xlwt, libreoffice-calc and gnumeric; run in this folder.
#
#   sheet "结果"   样品 | 数量 | 合计      | 合格  | 时间                 | 说明
#                  S001 | 2    | =B2*3     | TRUE  | 08:30                | =A2&"件"
#                  S002 | 4    | =B3>3     | FALSE | 2026-03-07 08:30:05  | =1/0
#   sheet "第二页"  备注 | =1+2
# (in English: sheets "Results" and "Second", "S001 pcs", "Note").
#
# openpyxl and xlwt store formulas without computing them; LibreOffice stores their results.
import datetime
import os
import shutil
import subprocess
import tempfile

import openpyxl
import openpyxl.utils.datetime
import xlwt

HEADERS = ["样品", "数量", "合计", "合格", "时间", "说明"]
TIME = datetime.time(8, 30)
MOMENT = datetime.datetime(2026, 3, 7, 8, 30, 5)


def with_openpyxl():
    book = openpyxl.Workbook()
    book.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    sheet = book.active
    sheet.title = "结果"
    sheet.append(HEADERS)
    sheet.append(["S001", 2, "=B2*3", True, TIME, '=A2&"件"'])
    sheet.append(["S002", 4, "=B3>3", False, MOMENT, "=1/0"])
    sheet["E2"].number_format = "hh:mm"
    sheet["E3"].number_format = "yyyy-mm-dd hh:mm:ss"
    second = book.create_sheet("第二页")
    second.append(["备注", "=1+2"])
    book.save("producer-openpyxl.xlsx")


def with_xlwt():
    book = xlwt.Workbook(encoding="utf-8")
    book.dates_1904 = True
    sheet = book.add_sheet("结果")
    time_style = xlwt.easyxf(num_format_str="hh:mm")
    moment_style = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
    for c, title in enumerate(HEADERS):
        sheet.write(0, c, title)
    sheet.write(1, 0, "S001")
    sheet.write(1, 1, 2)
    sheet.write(1, 2, xlwt.Formula("B2*3"))
    sheet.write(1, 3, True)
    sheet.write(1, 4, TIME, time_style)
    sheet.write(1, 5, xlwt.Formula('A2&"件"'))
    sheet.write(2, 0, "S002")
    sheet.write(2, 1, 4)
    sheet.write(2, 2, xlwt.Formula("B3>3"))
    sheet.write(2, 3, False)
    sheet.write(2, 4, MOMENT, moment_style)
    sheet.write(2, 5, xlwt.Formula("1/0"))
    second = book.add_sheet("第二页")
    second.write(0, 0, "备注")
    second.write(0, 1, xlwt.Formula("1+2"))
    book.save("producer-xlwt.xls")


# LibreOffice saves what it loads: the workbook as a flat OpenDocument spreadsheet, with truth values and times in
# Calc's own formats, and formulas that Calc computes on loading.
FODS = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:boolean-style style:name="B"><number:boolean/></number:boolean-style>
 <number:time-style style:name="T"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:time-style>
 <number:date-style style:name="D"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:date-style>
 <style:style style:name="cb" style:family="table-cell" style:data-style-name="B"/>
 <style:style style:name="ct" style:family="table-cell" style:data-style-name="T"/>
 <style:style style:name="cd" style:family="table-cell" style:data-style-name="D"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:calculation-settings><table:null-date table:date-value="1904-01-01"/></table:calculation-settings>
<table:table table:name="SHEET1">
<table:table-row>HEADERS</table:table-row>
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>S001</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="2"/>
 <table:table-cell table:formula="of:=[.B2]*3"/>
 <table:table-cell table:style-name="cb" office:value-type="boolean" office:boolean-value="true"/>
 <table:table-cell table:style-name="ct" office:value-type="time" office:time-value="PT08H30M00S"/>
 <table:table-cell table:formula="of:=[.A2]&amp;&quot;PIECES&quot;"/>
</table:table-row>
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>S002</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="4"/>
 <table:table-cell table:formula="of:=[.B3]&gt;3"/>
 <table:table-cell table:style-name="cb" office:value-type="boolean" office:boolean-value="false"/>
 <table:table-cell table:style-name="cd" office:value-type="date" office:date-value="2026-03-07T08:30:05"/>
 <table:table-cell table:formula="of:=1/0"/>
</table:table-row>
</table:table>
<table:table table:name="SHEET2">
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>NOTE</text:p></table:table-cell>
 <table:table-cell table:formula="of:=1+2"/>
</table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
"""

ENGLISH = {"SHEET1": "Results", "SHEET2": "Second", "PIECES": " pcs", "NOTE": "Note",
           "HEADERS": ["Sample", "Count", "Total", "Passed", "Time", "Remark"]}
CHINESE = {"SHEET1": "结果", "SHEET2": "第二页", "PIECES": "件", "NOTE": "备注", "HEADERS": HEADERS}


def fods(texts):
    document = FODS.replace("HEADERS", "".join(
        '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % h
        for h in texts["HEADERS"]))
    for key in ["SHEET1", "SHEET2", "PIECES", "NOTE"]:
        document = document.replace(key, texts[key])
    return document


def with_libreoffice_and_gnumeric():
    work = tempfile.mkdtemp()
    try:
        profile = "-env:UserInstallation=file://" + os.path.join(work, "profile")

        def calc(texts, name, target):
            source = os.path.join(work, name + ".fods")
            with open(source, "w", encoding="utf-8") as f:
                f.write(fods(texts))
            subprocess.run(["soffice", profile, "--headless", "--convert-to", target, "--outdir", work, source],
                           check=True, stdout=subprocess.DEVNULL)
            return os.path.join(work, name + "." + target)

        for target in ["xlsx", "xls"]:
            shutil.move(calc(CHINESE, "producer-libreoffice", target), "producer-libreoffice." + target)
        subprocess.run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", calc(ENGLISH, "english", "xls"),
                        "producer-gnumeric95.xls"], check=True, stdout=subprocess.DEVNULL)
    finally:
        shutil.rmtree(work)


with_openpyxl()
with_xlwt()
with_libreoffice_and_gnumeric()
