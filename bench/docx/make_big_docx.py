#!/usr/bin/env python3
"""Writes a word-processing package the size of a 300-page report, for the reading, writing and
converting benchmarks: about 3,000 paragraphs of Latin and Arabic text with bold, italic and coloured
runs, headings, bulleted and numbered lists, and 50 tables; on request, PNG pictures spread through it.

The output depends only on the seed, so figures taken on different days measure the same bytes.

    make_big_docx.py OUT.docx [--paragraphs N] [--tables N] [--pictures N] [--seed N] [--arabic]
"""

import argparse
import random
import struct
import sys
import zipfile
import zlib
from xml.sax.saxutils import escape

W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
WP_NS = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
A_NS = "http://schemas.openxmlformats.org/drawingml/2006/main"
PIC_NS = "http://schemas.openxmlformats.org/drawingml/2006/picture"
IMAGE_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"

LATIN_WORDS = (
    "the survey team visited four sites this quarter and found northern wells in good order while "
    "water levels rose at every station two pumps need new seals access road passable again after "
    "winter rains report committee reviewed budget figures and agreed schedule for repairs before "
    "spring planting season regional office prepared summary of findings recommendations include "
    "training local staff replacing worn equipment and measuring flow rates monthly throughout year"
).split()

ARABIC_WORDS = (
    "زار فريق المسح أربعة مواقع هذا الربع ووجد الآبار الشمالية في حالة جيدة وارتفع منسوب المياه "
    "في كل محطة وتحتاج مضختان إلى أختام جديدة وأصبح الطريق سالكا بعد أمطار الشتاء وراجعت اللجنة "
    "أرقام الميزانية واتفقت على جدول الإصلاحات قبل موسم الزراعة وأعد المكتب الإقليمي ملخصا للنتائج "
    "وتشمل التوصيات تدريب الموظفين واستبدال المعدات وقياس معدلات التدفق شهريا طوال العام"
).split()

COLOURS = ("1F3864", "C00000", "2E75B6", "548235", "7030A0")


def sentence(rng, words, low, high):
    text = " ".join(rng.choice(words) for _ in range(rng.randint(low, high)))
    return text[0].upper() + text[1:] + "."


def run(text, bold=False, italic=False, colour=None, rtl=False):
    props = []
    if bold:
        props.append("<w:b/><w:bCs/>")
    if italic:
        props.append("<w:i/><w:iCs/>")
    if colour:
        props.append(f'<w:color w:val="{colour}"/>')
    if rtl:
        props.append("<w:rtl/>")
    rpr = f"<w:rPr>{''.join(props)}</w:rPr>" if props else ""
    return f'<w:r>{rpr}<w:t xml:space="preserve">{escape(text)}</w:t></w:r>'


def body_paragraph(rng, arabic, style=None, numbering=None):
    """A paragraph of four to eight runs, some of them bold, italic or coloured."""
    words = ARABIC_WORDS if arabic else LATIN_WORDS
    ppr = []
    if style:
        ppr.append(f'<w:pStyle w:val="{style}"/>')
    if numbering:
        ppr.append(f'<w:numPr><w:ilvl w:val="0"/><w:numId w:val="{numbering}"/></w:numPr>')
    if arabic:
        ppr.append("<w:bidi/>")
    runs = []
    for _ in range(rng.randint(4, 8)):
        kind = rng.random()
        runs.append(run(sentence(rng, words, 5, 12) + " ",
                        bold=kind < 0.2,
                        italic=0.2 <= kind < 0.35,
                        colour=rng.choice(COLOURS) if 0.35 <= kind < 0.45 else None,
                        rtl=arabic))
    return f"<w:p><w:pPr>{''.join(ppr)}</w:pPr>{''.join(runs)}</w:p>"


def list_item(rng, arabic, num_id):
    words = ARABIC_WORDS if arabic else LATIN_WORDS
    ppr = f'<w:pStyle w:val="ListParagraph"/><w:numPr><w:ilvl w:val="0"/><w:numId w:val="{num_id}"/></w:numPr>'
    if arabic:
        ppr += "<w:bidi/>"
    return f"<w:p><w:pPr>{ppr}</w:pPr>{run(sentence(rng, words, 4, 12), rtl=arabic)}</w:p>"


def heading(rng, level, number, arabic):
    words = ARABIC_WORDS if arabic else LATIN_WORDS
    title = f"{number} " + " ".join(rng.choice(words) for _ in range(rng.randint(2, 5)))
    bidi = "<w:bidi/>" if arabic else ""
    return (f'<w:p><w:pPr><w:pStyle w:val="Heading{level}"/>{bidi}</w:pPr>'
            f"{run(title, rtl=arabic)}</w:p>")


def cell(text, width, arabic, bold=False):
    bidi = "<w:pPr><w:bidi/></w:pPr>" if arabic else ""
    return (f'<w:tc><w:tcPr><w:tcW w:w="{width}" w:type="dxa"/></w:tcPr>'
            f"<w:p>{bidi}{run(text, bold=bold, rtl=arabic)}</w:p></w:tc>")


def table(rng, number, arabic):
    """A header row and five to nine rows of four columns; every fifth table reads right to left."""
    words = ARABIC_WORDS if arabic else LATIN_WORDS
    widths = (3000, 2000, 2000, 2000)
    grid = "".join(f'<w:gridCol w:w="{w}"/>' for w in widths)
    visual = "<w:bidiVisual/>" if arabic else ""
    rows = ['<w:tr><w:trPr><w:tblHeader/></w:trPr>'
            + "".join(cell(f"{rng.choice(words)} {number}.{c}", w, arabic, bold=True)
                      for c, w in enumerate(widths))
            + "</w:tr>"]
    for _ in range(rng.randint(5, 9)):
        texts = [" ".join(rng.choice(words) for _ in range(3))] + [str(rng.randint(1, 9999)) for _ in range(3)]
        rows.append("<w:tr>" + "".join(cell(t, w, arabic) for t, w in zip(texts, widths)) + "</w:tr>")
    return (f'<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/>{visual}<w:tblW w:w="0" w:type="auto"/>'
            f'<w:tblLook w:val="04A0"/></w:tblPr><w:tblGrid>{grid}</w:tblGrid>{"".join(rows)}</w:tbl>')


def png(rng, width, height):
    """An RGB picture of soft bands with some grain, so that it compresses about as well as a chart
    or a screenshot rather than to nothing."""
    rows = []
    for y in range(height):
        pixels = bytearray()
        for x in range(width):
            grain = rng.randrange(16) if rng.random() < 0.125 else 0
            pixels += bytes(((x * 255 // width + grain) & 255, (y * 255 // height + grain) & 255,
                             ((x + y) * 3 + grain) & 255))
        # Filter type 1 (each byte less the one a pixel to its left), as encoders choose for bands.
        rows.append(bytes([1]) + bytes((pixels[i] - (pixels[i - 3] if i >= 3 else 0)) & 255
                                       for i in range(len(pixels))))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


def picture_paragraph(number, width_px, height_px):
    """An inline picture on a centred paragraph of its own, shown 6 inches wide."""
    cx = 6 * 914400
    cy = cx * height_px // width_px
    return (f'<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0">'
            f'<wp:extent cx="{cx}" cy="{cy}"/><wp:docPr id="{number}" name="Picture {number}"/>'
            f'<a:graphic xmlns:a="{A_NS}"><a:graphicData uri="{PIC_NS}"><pic:pic xmlns:pic="{PIC_NS}">'
            f'<pic:nvPicPr><pic:cNvPr id="{number}" name="figure{number}.png"/><pic:cNvPicPr/></pic:nvPicPr>'
            f'<pic:blipFill><a:blip r:embed="rIdPicture{number}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
            f'<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm>'
            f'<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>'
            f'</wp:inline></w:drawing></w:r></w:p>')


PICTURE_SIZE = (400, 260)


def document_xml(rng, paragraphs, tables, pictures=0, all_arabic=False):
    blocks = []
    picture_every = max(1, paragraphs // pictures) if pictures else 0
    written_pictures = 0
    table_every = max(1, paragraphs // max(1, tables))
    chapter = 0
    section = 0
    written_tables = 0
    count = 0
    while count < paragraphs:
        # Roughly one paragraph in four is Arabic, in runs of a few paragraphs, as in a bilingual report.
        arabic = all_arabic or (count // 6) % 4 == 3
        if count % 120 == 0:
            chapter += 1
            section = 0
            blocks.append(heading(rng, 1, f"{chapter}.", arabic))
            count += 1
            continue
        if count % 20 == 0:
            section += 1
            blocks.append(heading(rng, 2, f"{chapter}.{section}", arabic))
            count += 1
            continue
        if count % 35 == 17:
            num_id = 1 if rng.random() < 0.5 else 2
            for _ in range(min(rng.randint(3, 6), paragraphs - count)):
                blocks.append(list_item(rng, arabic, num_id))
                count += 1
            continue
        blocks.append(body_paragraph(rng, arabic))
        count += 1
        if written_pictures < pictures and count % picture_every == picture_every // 2:
            written_pictures += 1
            blocks.append(picture_paragraph(written_pictures, *PICTURE_SIZE))
        if written_tables < tables and count % table_every == 0:
            written_tables += 1
            blocks.append(table(rng, written_tables, all_arabic or written_tables % 5 == 0))
    while written_tables < tables:
        written_tables += 1
        blocks.append(table(rng, written_tables, all_arabic or written_tables % 5 == 0))
    while written_pictures < pictures:
        written_pictures += 1
        blocks.append(picture_paragraph(written_pictures, *PICTURE_SIZE))
    drawing_ns = f' xmlns:wp="{WP_NS}"' if pictures else ""
    section_props = ('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>'
                     '<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" '
                     'w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>')
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<w:document xmlns:w="{W_NS}" xmlns:r="{R_NS}"{drawing_ns}><w:body>'
            + "".join(blocks) + section_props + "</w:body></w:document>")


STYLES_XML = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="{W_NS}">
<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Arial"/>
<w:sz w:val="22"/><w:szCs w:val="22"/><w:lang w:val="en-GB" w:bidi="ar-SA"/></w:rPr></w:rPrDefault>
<w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>
<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>
<w:next w:val="Normal"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before="240" w:after="120"/><w:outlineLvl w:val="0"/></w:pPr>
<w:rPr><w:b/><w:bCs/><w:color w:val="1F3864"/><w:sz w:val="32"/><w:szCs w:val="32"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Normal"/>
<w:next w:val="Normal"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before="160" w:after="80"/><w:outlineLvl w:val="1"/></w:pPr>
<w:rPr><w:b/><w:bCs/><w:color w:val="2E75B6"/><w:sz w:val="26"/><w:szCs w:val="26"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/><w:basedOn w:val="Normal"/>
<w:qFormat/><w:pPr><w:ind w:left="720"/><w:contextualSpacing/></w:pPr></w:style>
<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/>
<w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>
<w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>
<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/><w:basedOn w:val="TableNormal"/>
<w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:tblPr><w:tblBorders>
<w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:left w:val="single" w:sz="4" w:space="0" w:color="auto"/>
<w:bottom w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:right w:val="single" w:sz="4" w:space="0" w:color="auto"/>
<w:insideH w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:insideV w:val="single" w:sz="4" w:space="0" w:color="auto"/>
</w:tblBorders></w:tblPr></w:style>
</w:styles>
"""

NUMBERING_XML = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:numbering xmlns:w="{W_NS}">
<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="hybridMultilevel"/>
<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="\u2022"/><w:lvlJc w:val="left"/>
<w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr><w:rPr><w:rFonts w:ascii="Symbol" w:hAnsi="Symbol" w:hint="default"/></w:rPr></w:lvl>
</w:abstractNum>
<w:abstractNum w:abstractNumId="1"><w:multiLevelType w:val="hybridMultilevel"/>
<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/><w:lvlJc w:val="left"/>
<w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl>
</w:abstractNum>
<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>
<w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>
</w:numbering>
"""

CONTENT_TYPES_XML = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
%s<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>
<Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>
<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>
</Types>
"""

PACKAGE_RELS_XML = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>
</Relationships>
"""

DOCUMENT_RELS_XML = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>
%s</Relationships>
"""

CORE_XML = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<dc:title>Regional water survey: annual report</dc:title><dc:creator>Benchmark generator</dc:creator>
<dcterms:created xsi:type="dcterms:W3CDTF">2024-01-01T00:00:00Z</dcterms:created>
</cp:coreProperties>
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--paragraphs", type=int, default=3000)
    parser.add_argument("--tables", type=int, default=50)
    parser.add_argument("--pictures", type=int, default=0)
    parser.add_argument("--seed", type=int, default=300)
    parser.add_argument("--arabic", action="store_true", help="every paragraph and table in Arabic")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    parts = [
        ("[Content_Types].xml", CONTENT_TYPES_XML % ('<Default Extension="png" ContentType="image/png"/>\n'
                                                     if args.pictures else "")),
        ("_rels/.rels", PACKAGE_RELS_XML),
        ("word/document.xml", document_xml(rng, args.paragraphs, args.tables, args.pictures, args.arabic)),
        ("word/_rels/document.xml.rels", DOCUMENT_RELS_XML % "".join(
            f'<Relationship Id="rIdPicture{n}" Type="{IMAGE_REL}" Target="media/figure{n}.png"/>\n'
            for n in range(1, args.pictures + 1))),
        ("word/styles.xml", STYLES_XML),
        ("word/numbering.xml", NUMBERING_XML),
        ("docProps/core.xml", CORE_XML),
    ]
    # The pictures draw on a generator of their own, so the text stays the same with or without them.
    picture_rng = random.Random(args.seed + 1)
    parts += [(f"word/media/figure{n}.png", png(picture_rng, *PICTURE_SIZE)) for n in range(1, args.pictures + 1)]
    with zipfile.ZipFile(args.out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in parts:
            # A fixed time stamp keeps the archive's bytes a function of the seed alone.
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, text.encode("utf-8") if isinstance(text, str) else text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
