# Reads DOCX files in LibreOffice over UNO and compares what it finds with what Calvera expects.
# Each argument names a file X.docx with a X.expect.json beside it: {"comments": n, "accepted":
# text, "rejected": text, "controls": [kind, ...]} (any key may be missing). LibreOffice opens the
# file twice, accepts every tracked change in one copy and rejects every change in the other.
# LibreOffice 7.4 ends its process when a document with comments is loaded over UNO without a
# window, so a file whose conversion to flat ODT holds comments is counted in that conversion and
# then loaded from it with the comments taken out; the tracked changes stay.
# Texts are compared as their sequences of words, which keeps paragraph and cell separators,
# which the two programs write differently, out of the comparison. Exit 0 when everything agrees,
# 1 on a difference (printed), 3 when LibreOffice cannot be reached.
import json, os, re, shutil, subprocess, sys, tempfile, time
import uno
from com.sun.star.beans import PropertyValue

def prop(name, value):
    p = PropertyValue(); p.Name = name; p.Value = value; return p

def words(text):
    # Object replacement characters and zero-width spaces carry no text of their own.
    return text.replace("\ufffc", " ").replace("\u200b", "").split()

def text_of(text):
    # Paragraphs and, inside tables, cells in reading order.
    out = []
    enum = text.createEnumeration()
    while enum.hasMoreElements():
        element = enum.nextElement()
        if element.supportsService("com.sun.star.text.TextTable"):
            for name in element.getCellNames():
                out.append(text_of(element.getCellByName(name)))
        else:
            out.append(element.getString())
    return "\n".join(out)

def control_kind(control):
    info = control.getPropertySetInfo()
    def has(name):
        return info.hasPropertyByName(name) and bool(control.getPropertyValue(name))
    if has("Checkbox"):
        return "checkBox"
    if has("Picture"):
        return "picture"
    if has("Date"):
        return "date"
    if has("ComboBox"):
        return "comboBox"
    if has("PlainText"):
        return "plainText"
    if has("DropDown") or (info.hasPropertyByName("ListItems") and len(control.getPropertyValue("ListItems")) > 0):
        return "dropDown"
    return "richText"

def controls_of(text, out):
    enum = text.createEnumeration()
    while enum.hasMoreElements():
        element = enum.nextElement()
        if element.supportsService("com.sun.star.text.TextTable"):
            for name in element.getCellNames():
                controls_of(element.getCellByName(name), out)
            continue
        portions = element.createEnumeration()
        while portions.hasMoreElements():
            portion = portions.nextElement()
            if portion.getPropertyValue("TextPortionType") == "ContentControl":
                out.append(control_kind(portion.getPropertyValue("ContentControl")))

ANNOTATION = re.compile(r"<office:annotation[\s>].*?</office:annotation>|<office:annotation-end[\s/][^>]*>", re.S)

def flat_odt(path, work):
    # LibreOffice's own reading of the file, converted by a second instance with its own profile.
    profile = os.path.join(work, "convert-profile")
    subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "fodt",
                    "--outdir", work, os.path.abspath(path)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    out = os.path.join(work, os.path.basename(path)[:-len(".docx")] + ".fodt")
    with open(out, encoding="utf-8") as f:
        return out, f.read()

def main():
    profile = tempfile.mkdtemp(prefix="calvera-uno-")
    pipe = "calvera%d" % os.getpid()
    office = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore", "--nologo",
                               "-env:UserInstallation=file://" + profile,
                               "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              # Its temporaries go with the profile, even when it has to be killed.
                              env=dict(os.environ, TMPDIR=profile))
    failures = 0
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        ctx = None
        for _ in range(120):
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.25)
        if ctx is None:
            print("no connection", file=sys.stderr); return 3
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        dispatcher = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.DispatchHelper", ctx)

        def load(path):
            url = uno.systemPathToFileUrl(os.path.abspath(path))
            doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
            # A footnote or endnote reference shows its number ("1", "i") in LibreOffice's paragraph
            # strings, and a reference in our text shows none; a zero-width label keeps the two alike.
            if doc is not None:
                for notes in (doc.getFootnotes(), doc.getEndnotes()):
                    for i in range(notes.getCount()):
                        notes.getByIndex(i).setLabel("\u200b")
            return doc

        for path in sys.argv[1:]:
            name = os.path.basename(path)
            with open(path[:-len(".docx")] + ".expect.json", encoding="utf-8") as f:
                expect = json.load(f)
            got = {}
            work = tempfile.mkdtemp(prefix="calvera-fodt-", dir=profile)
            converted, xml = flat_odt(path, work)
            comments = len(re.findall(r"<office:annotation[\s>]", xml))
            if comments:
                with open(converted, "w", encoding="utf-8") as f:
                    f.write(ANNOTATION.sub("", xml))
                path = converted
            doc = load(path)
            if doc is None:
                print("%s: LibreOffice did not open it" % name); failures += 1; continue
            got["comments"] = comments
            kinds = []
            controls_of(doc.getText(), kinds)
            got["controls"] = kinds
            frame = doc.getCurrentController().getFrame()
            dispatcher.executeDispatch(frame, ".uno:AcceptAllTrackedChanges", "", 0, ())
            got["accepted"] = text_of(doc.getText())
            doc.close(True)
            doc = load(path)
            frame = doc.getCurrentController().getFrame()
            dispatcher.executeDispatch(frame, ".uno:RejectAllTrackedChanges", "", 0, ())
            got["rejected"] = text_of(doc.getText())
            doc.close(True)
            for key, want in expect.items():
                have = got.get(key)
                if key in ("accepted", "rejected"):
                    same = words(have) == words(want)
                else:
                    same = have == want
                if not same:
                    failures += 1
                    if key in ("accepted", "rejected"):
                        a, b = words(want), words(have)
                        at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
                        want = " ".join(a[max(0, at - 6):at + 10])
                        have = " ".join(b[max(0, at - 6):at + 10])
                        key = "%s (word %d of %d, LibreOffice %d)" % (key, at, len(a), len(b))
                    print("%s: %s differs\n  ours:        %r\n  LibreOffice: %r" % (name, key, want, have))
        try:
            desktop.terminate()
        except Exception:
            pass
        return 1 if failures else 0
    finally:
        try:
            office.wait(timeout=20)
        except Exception:
            office.kill()
        shutil.rmtree(profile, ignore_errors=True)

sys.exit(main())
