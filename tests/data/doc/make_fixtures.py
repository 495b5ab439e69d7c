# Regenerates the Word 97-2003 fixtures beside this script: LibreOffice opens each HTML source
# over UNO and stores it in its "MS Word 97" format, some of them with a password (RC4). Run it
# with the system's python3 (python3-uno). LibreOffice's output changes between releases, so the
# tests check meaning (text, paragraphs, styles, tables, notes, pictures), never bytes.
import os, shutil, subprocess, sys, tempfile, time
import hashlib, struct
import olefile
import uno
from com.sun.star.beans import PropertyValue

HERE = os.path.dirname(os.path.abspath(__file__))

# (source, output, password or None)
FIXTURES = [
    ("../lo_latin_lists_table.html", "lo_latin_lists_table.doc", None),
    ("lo_arabic_notes.html", "lo_arabic_notes.doc", None),
    ("lo_picture.html", "lo_picture.doc", None),
    ("lo_secret.html", "lo_rc4_arabic_password.doc", "كلمة سر عربية"),
]
ARABIC_PASSWORD = FIXTURES[-1][2]
# LibreOffice stores a document unencrypted when its password is longer than 15 characters, while
# RC4 keys take up to 255. This fixture is the Arabic one re-keyed to a 16-character password.
SIXTEEN = ("lo_rc4_sixteen_password.doc", "sixteen-chars-pw")


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(240):
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            time.sleep(0.25)
    raise SystemExit("LibreOffice could not be reached")


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray(len(data))
    i = j = 0
    for n, byte in enumerate(data):
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out[n] = byte ^ s[(s[i] + s[j]) & 0xFF]
    return bytes(out)


def rc4_base(password, salt):
    # The published RC4 (version 1.1) key derivation: MD5 of the UTF-16LE password, its first five
    # bytes with the salt repeated sixteen times, MD5 again, the first five bytes of that.
    h0 = hashlib.md5(password.encode("utf-16-le")).digest()[:5]
    return hashlib.md5((h0 + salt) * 16).digest()[:5]


def rc4_blocks(base, data, start):
    # Every 512-byte block with the key of its number; bytes before `start` stay as they are.
    out = bytearray(data)
    for block in range(0, (len(data) + 511) // 512):
        key = hashlib.md5(base + struct.pack("<I", block)).digest()
        lo, hi = block * 512, min(len(data), block * 512 + 512)
        plain = rc4(key, bytes(data[lo:hi]))
        for p in range(max(lo, start), hi):
            out[p] = plain[p - lo]
    return bytes(out)


def rekey(path, old_password, new_password):
    ole = olefile.OleFileIO(path, write_mode=True)
    main = ole.openstream("WordDocument").read()
    table_name = "1Table" if struct.unpack("<H", main[10:12])[0] & 0x0200 else "0Table"
    table = ole.openstream(table_name).read()
    data = ole.openstream("Data").read() if ole.exists("Data") else None
    assert struct.unpack("<HH", table[:4]) == (1, 1), "not an RC4 (1.1) document"
    salt = table[4:20]
    old, new = rc4_base(old_password, salt), rc4_base(new_password, salt)
    checked = rc4(hashlib.md5(old + b"\0\0\0\0").digest(), table[20:52])
    verifier = checked[:16]
    assert hashlib.md5(verifier).digest() == checked[16:], "the old password does not open the document"
    table = rc4_blocks(old, table, 52)
    main = rc4_blocks(new, rc4_blocks(old, main, 68), 68)
    table = table[:20] + rc4(hashlib.md5(new + b"\0\0\0\0").digest(), verifier + hashlib.md5(verifier).digest()) + table[52:]
    table = rc4_blocks(new, table, 52)
    ole.write_stream("WordDocument", main)
    ole.write_stream(table_name, table)
    if data is not None:
        ole.write_stream("Data", rc4_blocks(new, rc4_blocks(old, data, 0), 0))
    ole.close()


def main():
    profile = tempfile.mkdtemp(prefix="calvera-uno-")
    pipe = "calvera%d" % os.getpid()
    office = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore", "--nologo",
                               "-env:UserInstallation=file://" + profile,
                               "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        ctx = connect(pipe)
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        for source, output, password in FIXTURES:
            url = uno.systemPathToFileUrl(os.path.normpath(os.path.join(HERE, source)))
            doc = desktop.loadComponentFromURL(url, "_blank", 0,
                                               (prop("Hidden", True), prop("FilterName", "HTML (StarWriter)")))
            if doc is None:
                raise SystemExit("LibreOffice did not open " + source)
            args = [prop("FilterName", "MS Word 97"), prop("Overwrite", True)]
            if password is not None:
                args.append(prop("Password", password))
            doc.storeToURL(uno.systemPathToFileUrl(os.path.join(HERE, output)), tuple(args))
            doc.close(True)
        shutil.copyfile(os.path.join(HERE, "lo_rc4_arabic_password.doc"), os.path.join(HERE, SIXTEEN[0]))
        rekey(os.path.join(HERE, SIXTEEN[0]), ARABIC_PASSWORD, SIXTEEN[1])
        try:
            desktop.terminate()
        except Exception:
            pass
    finally:
        try:
            office.wait(timeout=30)
        except Exception:
            office.kill()
        shutil.rmtree(profile, ignore_errors=True)


main()
